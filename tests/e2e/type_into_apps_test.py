#!/usr/bin/python3
"""Scans typed into another program: the real program with the simulated pen, stored as the
pen confirmed for typing, and its switch "Type into other programs" stored on (line breaks as
Enter, nothing typed after a scan), while a window of the test's own (typing_receiver) holds the
keyboard focus. The receiver must get exactly the scans, in order, and the program's own text
area must hold them once; the switch shows checked in the accessibility tree. Runs in a
private desktop (X server without a window manager, session and accessibility buses) and a
fresh HOME, all removed again at the end.

usage: type_into_apps_test.py SIMULATOR SCENARIO RECEIVER
"""

import importlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, HERE)
from desktop_session import DesktopSession, ServiceError  # noqa: E402
from speech_services import die_with_parent, stop  # noqa: E402

SCANS_TIMEOUT = 90
# The pen of type_into_apps.scenario.
PEN_ADDRESS = '5C:53:10:00:00:09'
PEN_NAME = 'Scrivio'


def english():
    with open(os.path.join(SOURCE, 'app', 'l10n', 'catalogs', 'intl_en.json'), encoding='utf-8') as file:
        return json.load(file)


def typed_scans(scenario):
    """The scenario's scans as the pen link hands them on: trimmed, each followed by a space."""
    with open(scenario, encoding='utf-8') as file:
        frames = [line.rstrip('\n').split(' ', 2)[2] for line in file if line.startswith('frame ')]
    return ''.join(frame.replace('\\n', '\n').strip() + ' ' for frame in frames)


def typed_into_apps(scans):
    """The scans as typed into another program: a tab inside a scan becomes a space."""
    return scans.replace('\t', ' ')


def read(path):
    try:
        with open(path, encoding='utf-8') as file:
            return file.read()
    except FileNotFoundError:
        return None


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    simulator, scenario, receiver = (os.path.abspath(path) for path in sys.argv[1:4])
    folder = tempfile.mkdtemp(prefix='scrivio-typing-')
    session = DesktopSession(folder)
    expected = typed_scans(scenario)
    typed = typed_into_apps(expected)
    program = typist = None
    try:
        session.start()
        environment = session.environment
        environment['QT_LINUX_ACCESSIBILITY_ALWAYS_ON'] = '1'
        # An X11 session whatever the machine runs: typing refuses a Wayland one.
        environment['XDG_SESSION_TYPE'] = 'x11'
        environment.pop('WAYLAND_DISPLAY', None)
        os.environ.update(DISPLAY=environment['DISPLAY'],
                          DBUS_SESSION_BUS_ADDRESS=environment['DBUS_SESSION_BUS_ADDRESS'])
        a11y = importlib.import_module('accessible')

        settings = os.path.join(session.home, '.config', 'Scrivio')
        os.makedirs(settings)
        with open(os.path.join(settings, 'Scrivio.ini'), 'w', encoding='utf-8') as file:
            # QSettings reads a quoted value with the backslash escapes a JSON string has.
            pen = json.dumps({'id': PEN_ADDRESS, 'name': PEN_NAME, 'confirmed': True}, separators=(',', ':'))
            file.write('[General]\nkey_type_into_apps=true\nkey_type_line_breaks=true\n'
                       'key_type_after_scan=nothing\n'
                       f'key_trusted_pen="{json.dumps(pen)[1:-1]}"\n')

        received = os.path.join(folder, 'received.txt')
        typist = subprocess.Popen([receiver, received], env=environment, preexec_fn=die_with_parent)
        a11y.wait_for(lambda: read(received) == '', 30, 'the receiver window')
        program = a11y.Program([simulator, scenario], environment, os.path.join(folder, 'program.log'))
        # No window manager here: the receiver gets the keyboard once the program's window is up.
        a11y.wait_for(lambda: program.x('xdotool', 'search', '--onlyvisible', '--pid', str(program.process.pid))
                      .stdout.split(), 30, 'the program\'s window')
        window = a11y.wait_for(lambda: program.x('xdotool', 'search', '--onlyvisible', '--pid', str(typist.pid))
                               .stdout.split(), 30, 'the receiver\'s window')[0]
        program.x('xdotool', 'windowfocus', '--sync', window)
        focused = program.x('xdotool', 'getwindowfocus').stdout.strip()
        if focused != window:
            raise a11y.Failure(f'the receiver\'s window {window} did not get the focus; {focused} has it')

        a11y.wait_for(lambda: read(received) == typed, SCANS_TIMEOUT,
                      lambda: f'the receiver to hold {typed!r}; it holds {read(received)!r}')
        t = english()
        p = a11y.pyatspi
        switch = program.wait({p.ROLE_CHECK_BOX}, t['text_type_into_apps'])
        if not a11y.has_state(switch, p.STATE_CHECKED):
            raise a11y.Failure('the switch "Type into other programs" is not checked')
        area = program.wait({p.ROLE_TEXT}, t['text_scanned_text'])
        a11y.wait_for(lambda: a11y.text_of(area) == expected, 20,
                      lambda: f'the text area to hold {expected!r}; it holds {a11y.text_of(area)!r}')
        # Nothing more arrives later (a scan typed twice, or into the program itself).
        time.sleep(1)
        if read(received) != typed or a11y.text_of(area) != expected:
            raise a11y.Failure(f'more arrived: the receiver holds {read(received)!r}, '
                               f'the text area {a11y.text_of(area)!r}')
        print('ok: the receiver got exactly the scans, in order')
        return 0
    except (ServiceError, ImportError) as error:
        print(f'FAIL: the desktop session: {error}')
        return 1
    except Exception as failure:  # a11y.Failure and anything unexpected
        print(f'FAIL: {failure}')
        if program:
            print('--- program output ---\n' + program.output())
        return 1
    finally:
        if program:
            program.stop()
        if typist:
            stop(typist)
        session.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
