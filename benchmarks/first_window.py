#!/usr/bin/python3
"""Starts a program and tells when its first window appears, from the X server's own events.

    first_window.py TIMEOUT_S PROGRAM [ARGUMENT...]

Prints "PID MAPPED_MS DRAWN_MS" and leaves the program running: MAPPED_MS is the time from
starting it until a window of it (_NET_WM_PID) is mapped, DRAWN_MS until the program first
draws into that window (a DAMAGE event), which is when a person sees its content. Exits 1,
with the program ended, when it shows no drawn window within TIMEOUT_S seconds.
"""
import select
import subprocess
import sys
import time

from Xlib import X, display
from Xlib.ext import damage


def main():
    timeout = float(sys.argv[1])
    screen = display.Display()
    root = screen.screen().root
    screen.damage_query_version()
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    screen.sync()
    pid_atom = screen.intern_atom("_NET_WM_PID")
    damage_event = screen.extension_event.DamageNotify

    def pid_of(window_id):
        try:
            window = screen.create_resource_object("window", window_id)
            value = window.get_full_property(pid_atom, X.AnyPropertyType)
            return value.value[0] if value else None
        except Exception:  # the window went in the meantime
            return None

    start = time.monotonic()
    program = subprocess.Popen(sys.argv[2:], stdout=sys.stderr)  # its output is not ours
    mapped = drawn = None
    while drawn is None:
        while screen.pending_events():
            event = screen.next_event()
            now = time.monotonic()
            if event.type == X.CreateNotify:
                # Watched from its creation: a window may be drawn into as soon as it is mapped.
                try:
                    event.window.damage_create(damage.DamageReportNonEmpty)
                except Exception:
                    pass
            elif event.type == X.MapNotify and mapped is None and pid_of(event.window.id) == program.pid:
                mapped = now
            elif event.type == damage_event and mapped is not None and pid_of(event.drawable.id) == program.pid:
                drawn = now
        if drawn is not None:
            break
        if time.monotonic() - start > timeout or program.poll() is not None:
            if program.poll() is None:
                program.kill()
            return 1
        select.select([screen.fileno()], [], [], 0.05)
    print(program.pid, round((mapped - start) * 1000), round((drawn - start) * 1000), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
