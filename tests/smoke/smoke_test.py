"""End-to-end check of the built program: it starts from any working folder, shows its
window at the size it should, logs the hand-over to the home screen in Documents/Scrivio,
stores the default language on a first start, comes up in the stored interface language,
and exits 0 when the window is closed; without its app library it exits 1 with a clear
message. Runs under an X server (xvfb-run)."""
import glob
import json
import os
import signal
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


def saved_text(home):
    try:
        with open(session_path(home), encoding="utf-8") as saved:
            return json.load(saved).get("text")
    except (OSError, ValueError):
        return None


def the_scans_survive_a_kill(host, scenario):
    """Scans from the simulated pen, the program killed outright, started again: the text is back."""
    home = tempfile.mkdtemp(prefix="scrivio-home-")
    simulator = os.path.join(os.path.dirname(host), "scrivio-sim")
    expected = "Hello world Grüße 日本 "
    program = subprocess.Popen([simulator, scenario], cwd=home, env=user_environment(home),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: saved_text(home) == expected, 30, "both scans saved, got %r" % saved_text(home))
        program.send_signal(signal.SIGKILL)
        program.wait(timeout=10)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()

    restored = "restore session: %d characters" % len(expected)
    run_and_close([host], home, lambda log: restored in log, "the restored session in the log")
    if saved_text(home) != expected:
        fail("the saved session changed after the restart: %r" % saved_text(home))
    shutil.rmtree(home, ignore_errors=True)
    print("ok: the scanned text survives kill -9 and comes back at the next start")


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
    fails_cleanly_without_app_library(sys.argv[1])
