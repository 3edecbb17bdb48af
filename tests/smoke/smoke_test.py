"""End-to-end check of the built program: it starts from any working folder, shows its
window at the size it should, logs the hand-over to the home screen in Documents/Scrivio,
stores the default language on a first start, comes up in the stored interface language,
and exits 0 when the window is closed; keeps the last scans when it is asked to stop by a
signal; runs once per profile, a second start handing over to the first, also after the
first was killed; without its app library it exits 1 with a clear message; on a screen too
small for it the window fits; --help and --version need no display, and without one it says
so and exits 1. Runs under an X server (xvfb-run)."""
import glob
import json
import os
import re
import signal
import sqlite3
import struct
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, protocol

LAUNCH_LINE = "==launch webview page "


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def find_window(xdisplay, title):
    def walk(window):
        try:
            if window.get_wm_name() == title:
                return window
            children = window.query_tree().children
        except Exception:
            return None
        for child in children:
            found = walk(child)
            if found:
                return found
        return None

    return walk(xdisplay.screen().root)


def close_window(xdisplay, window):
    protocols = xdisplay.intern_atom("WM_PROTOCOLS")
    delete = xdisplay.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(
        window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event)
    xdisplay.flush()


def user_environment(home):
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env["HOME"] = home
    # No speech daemon of the machine's, and none started for this run: the program runs
    # without voices here (the speech tests start their own).
    env["SPEECHD_CMD"] = "/bin/false"
    env["SPEECHD_ADDRESS"] = "unix_socket:" + os.path.join(home, "no-speechd.sock")
    for name, folder in (("XDG_CONFIG_HOME", ".config"), ("XDG_DATA_HOME", ".local/share"),
                         ("XDG_CACHE_HOME", ".cache")):
        env[name] = os.path.join(home, folder)
    return env


def log_text(home):
    text = ""
    for path in glob.glob(os.path.join(home, "Documents", "Scrivio", "logger_*.txt")):
        with open(path, encoding="utf-8") as log:
            text += log.read()
    return text


def settings_path(home):
    return os.path.join(home, ".config", "Scrivio", "Scrivio.ini")


def run_until_launched(host, home):
    """Starts the program, checks its window, waits for the home screen, closes it."""
    launches = log_text(home).count(LAUNCH_LINE)
    run_and_close([host], home, lambda log: log.count(LAUNCH_LINE) > launches, "the launch line in the log")


def run_and_close(command, home, ready, what):
    """Starts a host, checks its window, waits until the log is ready, closes the window."""
    program = subprocess.Popen(command, cwd=home, env=user_environment(home),
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        xdisplay = display.Display()
        window = wait_for(lambda: find_window(xdisplay, "Scrivio"), 30, "the window")
        wait_for(lambda: window.get_attributes().map_state == X.IsViewable, 30, "the window to show")
        geometry = window.get_geometry()
        if (geometry.width, geometry.height) != (1280, 720):
            fail("window is %dx%d, not 1280x720" % (geometry.width, geometry.height))
        if (geometry.x, geometry.y) != (10, 10):
            fail("window is at (%d, %d), not (10, 10)" % (geometry.x, geometry.y))

        wait_for(lambda: ready(log_text(home)), 30, what)
        close_window(xdisplay, window)
        try:
            code = program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            fail("the program did not exit after its window was closed")
        if code != 0:
            fail("exit code %d after closing the window; output:\n%s" % (code, program.stdout.read()))
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def starts_logs_and_closes(host):
    home = tempfile.mkdtemp(prefix="scrivio-home-")
    run_until_launched(host, home)
    with open(settings_path(home), encoding="utf-8") as settings:
        stored = settings.read()
    if "key_select_language=en-US" not in stored:
        fail("the first start did not store the default language: " + stored)
    log = log_text(home)
    if "get default config language:en-US" not in log or "set default select language:en-US" not in log:
        fail("the first start did not log the default language:\n" + log)
    print("ok: window 1280x720 at (10, 10), launch line logged, default language stored, exit 0 on close")

    with open(settings_path(home), "a", encoding="utf-8") as settings:
        settings.write("key_locale=ja\n")
    run_until_launched(host, home)
    if "locale resolution callback:ja" not in log_text(home):
        fail("the stored interface language ja was not applied")
    shutil.rmtree(home, ignore_errors=True)
    print("ok: the stored interface language is applied at the next start")


def scans_arrive_from_a_simulated_pen(host, scenario):
    home = tempfile.mkdtemp(prefix="scrivio-home-")
    simulator = os.path.join(os.path.dirname(host), "scrivio-sim")
    second_frame = "ble handle receiver data end:Grüße 日本, langId:en-US"
    run_and_close([simulator, scenario], home, lambda log: second_frame in log, "both scans in the log")
    log = log_text(home)
    if "ble handle receiver data end:Hello world, langId:en-US" not in log:
        fail("the first scan did not arrive:\n" + log)
    shutil.rmtree(home, ignore_errors=True)
    print("ok: scans from the simulated pen arrive, also split inside characters")


def session_path(home):
    return os.path.join(home, ".local", "share", "Scrivio", "Scrivio", "scanned_text.json")


def replayed_journal(path, generation, raw):
    """raw with the changes of the journal at path replayed, when the journal follows the session
    file of that generation: each record is position, removed count and inserted text in UTF-16
    units of the raw text, with a checksum; a record cut off at the end is left out."""
    try:
        with open(path, "rb") as journal:
            data = journal.read()
    except OSError:
        return raw
    if len(data) < 16 or data[:4] != b"SCRJ" or struct.unpack_from("<Q", data, 8)[0] != generation:
        return raw
    units = bytearray(raw.encode("utf-16-le"))
    offset = 16
    while offset + 12 <= len(data):
        position, removed, size = struct.unpack_from("<III", data, offset)
        if offset + 12 + size + 4 > len(data):
            break
        inserted = data[offset + 12:offset + 12 + size].decode("utf-8").encode("utf-16-le")
        units[2 * position:2 * (position + removed)] = inserted
        offset += 12 + size + 4
    return units.decode("utf-16-le")


def saved_text(home):
    """The text the saved session gives back: a file of an earlier release (JSON), or the raw
    text (soft joins as U+2029) after a header line, with the journal beside it replayed."""
    path = session_path(home)
    try:
        with open(path, "rb") as saved:
            data = saved.read()
    except OSError:
        return None
    if not data.startswith(b"scrivio-session "):
        try:
            return json.loads(data.decode("utf-8")).get("text")
        except ValueError:
            return None
    header, _, body = data.partition(b"\n")
    fields = header.split(b" ")
    if len(fields) != 4 or fields[1] != b"2" or len(body) != int(fields[3]):
        return None
    raw = replayed_journal(path + ".journal", int(fields[2], 16), body.decode("utf-8"))
    return raw.replace("\u2029", "").replace("\u2028", "\n")


def killed_when(command, home, ready, what):
    """Starts command and kills it outright (SIGKILL) as soon as ready() holds."""
    program = subprocess.Popen(command, cwd=home, env=user_environment(home),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(ready, 30, what)
        program.send_signal(signal.SIGKILL)
        program.wait(timeout=10)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def the_scans_survive_a_kill(host, scenario):
    """Scans from the simulated pen, the program killed outright, started again: the text is back."""
    home = tempfile.mkdtemp(prefix="scrivio-home-")
    simulator = os.path.join(os.path.dirname(host), "scrivio-sim")
    expected = "Hello world Grüße 日本 "
    killed_when([simulator, scenario], home, lambda: saved_text(home) == expected,
                "both scans saved")

    restored = "restore session: %d characters" % len(expected)
    run_and_close([host], home, lambda log: restored in log, "the restored session in the log")
    if saved_text(home) != expected:
        fail("the saved session changed after the restart: %r" % saved_text(home))
    shutil.rmtree(home, ignore_errors=True)
    print("ok: the scanned text survives kill -9 and comes back at the next start")


def library_path(home):
    return os.path.join(home, ".local", "share", "Scrivio", "Scrivio", "scans.sqlite")


def kept_scans(home):
    """The scans of the scan library, oldest first, read as another program would (read-only)."""
    path = library_path(home)
    if not os.path.exists(path):
        return []
    try:
        connection = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=1)
        try:
            return [row[0] for row in connection.execute("SELECT text FROM scans ORDER BY id")]
        finally:
            connection.close()
    except sqlite3.Error:
        return []


def the_library_keeps_scans_through_a_kill(host, scenario):
    """Killed outright as soon as the scans are in the library, the program loses none of them:
    they are there at the next start, with the library intact."""
    home = tempfile.mkdtemp(prefix="scrivio-home-")
    simulator = os.path.join(os.path.dirname(host), "scrivio-sim")
    expected = ["Hello world ", "Grüße 日本 "]
    killed_when([simulator, scenario], home, lambda: kept_scans(home) == expected,
                "both scans in the library")
    run_until_launched(host, home)
    if kept_scans(home) != expected:
        fail("the library lost scans after kill -9: %r" % kept_scans(home))
    connection = sqlite3.connect(library_path(home))
    check = connection.execute("PRAGMA integrity_check").fetchone()[0]
    connection.close()
    if check != "ok":
        fail("the library is damaged after kill -9: " + check)
    shutil.rmtree(home, ignore_errors=True)
    print("ok: the scan library keeps every scan through kill -9")


SECOND_FRAME = "ble handle receiver data end:Grüße 日本, langId:en-US"
BOTH_SCANS = "Hello world Grüße 日本 "


def start(command, home):
    """Starts a host and waits until its window shows; returns the process and the window."""
    program = subprocess.Popen(command, cwd=home, env=user_environment(home),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    xdisplay = display.Display()
    window = wait_for(lambda: program.poll() is None and find_window(xdisplay, "Scrivio"), 30, "the window")
    wait_for(lambda: window.get_attributes().map_state == X.IsViewable, 30, "the window to show")
    return program, xdisplay, window


def stop(program):
    if program.poll() is None:
        program.kill()
        program.wait()


def quit_signals_keep_the_last_scans(host, scenario):
    """SIGTERM, SIGHUP or SIGINT right after a scan: exit 0, and the scan is saved."""
    simulator = os.path.join(os.path.dirname(host), "scrivio-sim")
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        home = tempfile.mkdtemp(prefix="scrivio-home-")
        program = subprocess.Popen([simulator, scenario], cwd=home, env=user_environment(home),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: SECOND_FRAME in log_text(home), 30, "both scans in the log")
            # Well inside the delay after which a change is saved on its own.
            time.sleep(0.1)
            program.send_signal(number)
            try:
                code = program.wait(timeout=20)
            except subprocess.TimeoutExpired:
                fail("the program did not exit on %s" % number.name)
        finally:
            stop(program)
        if code != 0:
            fail("exit code %d on %s, not 0" % (code, number.name))
        if saved_text(home) != BOTH_SCANS:
            fail("the scans were not saved on %s: %r" % (number.name, saved_text(home)))
        if number == signal.SIGTERM:
            restored = "restore session: %d characters" % len(BOTH_SCANS)
            run_and_close([host], home, lambda log: restored in log, "the restored session in the log")
        shutil.rmtree(home, ignore_errors=True)
    print("ok: SIGTERM, SIGHUP and SIGINT just after a scan: exit 0, the scan saved and restored")


def private_x_server(screen):
    """An X server of the test's own with one screen of the given size ("1024x600x24"): the
    server and its display number."""
    xvfb_path = shutil.which("Xvfb")
    if not xvfb_path:
        fail("no Xvfb for a private X server")
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen([xvfb_path, "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
                            pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as announced:
        number = announced.readline().strip()
    return xvfb, number


def fits_a_small_screen(host):
    """On a 1024 x 600 screen the window, too big at 1280 x 720, is shrunk in its aspect to fit
    with room for a title bar, and cannot be made smaller than 400 x 300."""
    xvfb, number = private_x_server("1024x600x24")
    home = tempfile.mkdtemp(prefix="scrivio-home-")
    env = user_environment(home)
    env["DISPLAY"] = ":" + number
    program = subprocess.Popen([host], cwd=home, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        xdisplay = display.Display(":" + number)
        window = wait_for(lambda: find_window(xdisplay, "Scrivio"), 30, "the window")
        wait_for(lambda: window.get_attributes().map_state == X.IsViewable, 30, "the window to show")
        geometry = window.get_geometry()
        if (geometry.x, geometry.y, geometry.width, geometry.height) != (10, 10, 960, 540):
            fail("window is %dx%d at (%d, %d) on a 1024x600 screen, not 960x540 at (10, 10)"
                 % (geometry.width, geometry.height, geometry.x, geometry.y))
        hints = window.get_wm_normal_hints()
        if (hints.min_width, hints.min_height) != (400, 300):
            fail("the window's minimum size is %dx%d, not 400x300" % (hints.min_width, hints.min_height))
        wait_for(lambda: LAUNCH_LINE in log_text(home), 30, "the launch line in the log")
        close_window(xdisplay, window)
        if program.wait(timeout=20) != 0:
            fail("exit code %d after closing the window" % program.returncode)
    finally:
        stop(program)
        xvfb.kill()
        xvfb.wait()
    shutil.rmtree(home, ignore_errors=True)
    print("ok: on a 1024x600 screen the window is 960x540 at (10, 10), at least 400x300")


def answers_without_a_display(host):
    """--help and --version need no display; without one the program says so and exits 1,
    where Qt would abort."""
    home = tempfile.mkdtemp(prefix="scrivio-home-")
    env = user_environment(home)
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)

    def run(*arguments):
        return subprocess.run([host, *arguments], cwd=home, env=env, capture_output=True, text=True, timeout=30)

    shown = run("--help")
    if shown.returncode != 0 or not shown.stdout.startswith("Usage: Scrivio [--help] [--version]\n"):
        fail("--help without a display: exit %d, %r %r" % (shown.returncode, shown.stdout, shown.stderr))
    version = run("--version")
    if version.returncode != 0 or not re.fullmatch(r"Scrivio \d+\.\d+\.\d+\+\d+\n", version.stdout):
        fail("--version without a display: exit %d, %r %r" % (version.returncode, version.stdout, version.stderr))
    bare = run()
    expected = "no display: start Scrivio from a desktop session, or under xvfb-run\n"
    if bare.returncode != 1 or bare.stderr != expected or bare.stdout:
        fail("no display: exit %d, %r %r" % (bare.returncode, bare.stdout, bare.stderr))
    shutil.rmtree(home, ignore_errors=True)
    print("ok: --help and --version without a display; without one, a clear word and exit 1")


def the_scans_survive_the_x_server_going_away(host, scenario):
    """The X server ends right after a scan (a logout, a shutdown): the scan is saved. Qt's X11
    platform then ends the process with exit code 1 from inside the event loop."""
    xvfb, number = private_x_server("1600x900x24")
    home = tempfile.mkdtemp(prefix="scrivio-home-")
    env = user_environment(home)
    env["DISPLAY"] = ":" + number
    simulator = os.path.join(os.path.dirname(host), "scrivio-sim")
    program = subprocess.Popen([simulator, scenario], cwd=home, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: SECOND_FRAME in log_text(home), 30, "both scans in the log")
        time.sleep(0.1)
        xvfb.kill()
        xvfb.wait()
        try:
            program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            fail("the program did not end when its X server went away")
    finally:
        stop(program)
        if xvfb.poll() is None:
            xvfb.kill()
            xvfb.wait()
    if saved_text(home) != BOTH_SCANS:
        fail("the scans were not saved when the X server went away: %r" % saved_text(home))
    shutil.rmtree(home, ignore_errors=True)
    print("ok: the scans are saved when the X server goes away")


def stacked_above(xdisplay, upper, lower):
    """Whether the top-level window upper is above lower (no window manager reparents them)."""
    children = [child.id for child in xdisplay.screen().root.query_tree().children]
    return children.index(upper.id) > children.index(lower.id)


def hands_over(host, home, first, xdisplay, window, arguments):
    """A second start with arguments ends at once with 0; the first logs them and comes up front."""
    cover = xdisplay.screen().root.create_window(0, 0, 1600, 900, 0, X.CopyFromParent)
    cover.map()
    cover.configure(stack_mode=X.Above)
    xdisplay.sync()
    if stacked_above(xdisplay, window, cover):
        fail("the covering window is not above the program's")
    try:
        second = subprocess.run([host, *arguments], cwd=home, env=user_environment(home),
                                capture_output=True, text=True, timeout=20)
    except subprocess.TimeoutExpired:
        fail("a second start with the same profile did not end")
    if second.returncode != 0:
        fail("exit code %d of a second start, not 0: %s" % (second.returncode, second.stdout + second.stderr))
    handed = "another start: " + json.dumps(arguments, ensure_ascii=False, separators=(",", ":"))
    wait_for(lambda: handed in log_text(home), 10, "the first run to log " + handed)
    wait_for(lambda: stacked_above(xdisplay, window, cover), 10, "the first run's window to come to the front")
    if first.poll() is not None:
        fail("the first run ended when the second started")
    cover.destroy()
    xdisplay.sync()


def one_run_per_profile(host, scenario):
    """A second start hands over to the first, which keeps its scans; after the first was killed
    (its socket and lock left behind), a start comes up and is itself the first."""
    home = tempfile.mkdtemp(prefix="scrivio-home-")
    simulator = os.path.join(os.path.dirname(host), "scrivio-sim")
    first, xdisplay, window = start([simulator, scenario], home)
    try:
        hands_over(host, home, first, xdisplay, window, ["--demo", "a b", "Grüße"])
        wait_for(lambda: saved_text(home) == BOTH_SCANS, 30, "both scans saved, got %r" % saved_text(home))
        close_window(xdisplay, window)
        if first.wait(timeout=20) != 0:
            fail("exit code %d of the first run" % first.returncode)
    finally:
        stop(first)
    if saved_text(home) != BOTH_SCANS:
        fail("the second start changed the saved scans: %r" % saved_text(home))
    print("ok: a second start hands its arguments over, raises the first's window and exits 0")

    killed, xdisplay, window = start([host], home)
    killed.send_signal(signal.SIGKILL)
    killed.wait(timeout=10)
    following, xdisplay, window = start([host], home)
    try:
        hands_over(host, home, following, xdisplay, window, ["again"])
        close_window(xdisplay, window)
        if following.wait(timeout=20) != 0:
            fail("exit code %d after a killed run" % following.returncode)
    finally:
        stop(following)
    shutil.rmtree(home, ignore_errors=True)
    print("ok: a run killed outright does not block the next start, which then takes over")


def fails_cleanly_without_app_library(host):
    bundle = os.path.dirname(os.path.realpath(host))
    copy = tempfile.mkdtemp(prefix="scrivio-noapp-")
    for name in os.listdir(bundle):
        source = os.path.join(bundle, name)
        if os.path.isfile(source):
            shutil.copy2(source, copy)
    home = tempfile.mkdtemp(prefix="scrivio-home-")
    result = subprocess.run([os.path.join(copy, os.path.basename(host))], cwd=home,
                            env=user_environment(home), capture_output=True, text=True, timeout=60)
    shutil.rmtree(copy, ignore_errors=True)
    shutil.rmtree(home, ignore_errors=True)
    if result.returncode != 1:
        fail("exit code %d without the app library, not 1" % result.returncode)
    if "Failed to create view controller." not in result.stderr:
        fail("no 'Failed to create view controller.' on standard error: " + result.stderr)
    print("ok: exit 1 and the failure message without the app library")


if __name__ == "__main__":
    starts_logs_and_closes(sys.argv[1])
    scans_arrive_from_a_simulated_pen(sys.argv[1], sys.argv[2])
    the_scans_survive_a_kill(sys.argv[1], sys.argv[2])
    the_library_keeps_scans_through_a_kill(sys.argv[1], sys.argv[2])
    quit_signals_keep_the_last_scans(sys.argv[1], sys.argv[2])
    the_scans_survive_the_x_server_going_away(sys.argv[1], sys.argv[2])
    one_run_per_profile(sys.argv[1], sys.argv[2])
    fails_cleanly_without_app_library(sys.argv[1])
    fits_a_small_screen(sys.argv[1])
    answers_without_a_display(sys.argv[1])
