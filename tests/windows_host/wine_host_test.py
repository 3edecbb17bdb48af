#!/usr/bin/python3
"""Runs the real Scrivio.exe under Wine against the stand-in engine and plug-ins, and the
test programs of the Win32 parts that need no engine.

Usage: wine_host_test.py BUNDLE_DIR WORK_DIR (under an X server: xvfb-run).
The stand-ins write what the host asked of them to a record file; the tests read it back.
"""
import contextlib
import os
import shutil
import subprocess
import sys
import unittest

BUNDLE = os.path.abspath(sys.argv[1])
WORK = os.path.abspath(sys.argv[2])
del sys.argv[1:3]
PREFIX = os.path.join(WORK, "prefix")
RECORD = os.path.join(WORK, "record.txt")
PERSONALIZE = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize"
DESKTOP = r"HKCU\Control Panel\Desktop"
EXPLORER = r"HKCU\Software\Wine\Explorer"
PLUGINS = ["TextToSpeechWindows", "PermissionHandlerWindows", "BluetoothLeWindows", "UrlLauncherWindows",
           "TextInjectorWindows"]
WM_SIZE = 5
WM_FONTCHANGE = 29
# What the stand-in engine writes when it is created, and the host when the view fails.
OUTPUT_MARKER = "stand-in engine created: standard output"
ERROR_MARKER = "stand-in engine created: standard error"
VIEW_FAILURE = "Failed to create view controller."
# console_parent's exit code when it has no console it can read back.
NO_CONSOLE = 3
# The product version of cmake/ProductInfo.cmake, as --version reports it.
VERSION_LINE = "Scrivio 1.2.3+123"
USAGE_LINE = "Usage: Scrivio [--help] [--version]"
# The window's least size in logical pixels.
MINIMUM = (400, 300)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def wine_env(**settings):
    env = dict(os.environ)
    env.update(WINEPREFIX=PREFIX, WINEDEBUG="-all",
               # No Mono or Gecko installers; our own dwmapi.dll records the title-bar calls.
               WINEDLLOVERRIDES="mscoree,mshtml=;dwmapi=n",
               SCRIVIO_STANDIN_RECORD=windows_path(RECORD))
    env.update({f"SCRIVIO_STANDIN_{name.upper()}": str(value) for name, value in settings.items()})
    return env


def wine(*args, timeout=120, **settings):
    return subprocess.run(["wine", *args], cwd=BUNDLE, env=wine_env(**settings), capture_output=True,
                          timeout=timeout)


def restart_wine():
    """Ends the prefix's server, so the next program reads settings such as the DPI afresh."""
    subprocess.run(["wineserver", "-k"], env=wine_env(), capture_output=True)
    subprocess.run(["wineserver", "-w"], env=wine_env(), capture_output=True, timeout=60)


def set_value(key, name, value, kind):
    if value is None:
        wine("reg", "delete", key, "/v", name, "/f")
    else:
        result = wine("reg", "add", key, "/v", name, "/t", kind, "/d", str(value), "/f")
        assert result.returncode == 0, (result.returncode, result.stdout, result.stderr)


def set_dword(key, name, value):
    set_value(key, name, value, "REG_DWORD")


@contextlib.contextmanager
def screen(size, dpi):
    """Runs the programs started inside on a Wine virtual desktop of that size ("1024x600"),
    whose one monitor's work area it is, at that DPI."""
    set_value(EXPLORER, "Desktop", "Default", "REG_SZ")
    set_value(EXPLORER + r"\Desktops", "Default", size, "REG_SZ")
    set_dword(DESKTOP, "LogPixels", dpi)
    restart_wine()
    try:
        yield
    finally:
        set_value(EXPLORER, "Desktop", None, "REG_SZ")
        set_value(EXPLORER + r"\Desktops", "Default", None, "REG_SZ")
        set_dword(DESKTOP, "LogPixels", None)
        restart_wine()


def inside(rect, area):
    x, y, width, height = rect
    left, top, area_width, area_height = area
    return left <= x and top <= y and x + width <= left + area_width and y + height <= top + area_height


def utf16_hex(text):
    return text.encode("utf-16-be", "surrogatepass").hex()


class Run:
    def __init__(self, process):
        self.exit_code = process.returncode
        self.stdout = process.stdout.decode("utf-8", "replace")
        self.stderr = process.stderr.decode("utf-8", "replace")
        self.lines = []
        if os.path.exists(RECORD):
            with open(RECORD, encoding="utf-8", errors="replace") as record:
                self.lines = record.read().splitlines()
        # What was left on the console of console_parent, when the host ran under it.
        self.screen = self.starting("console-screen ")

    def starting(self, prefix):
        return [line[len(prefix):] for line in self.lines if line.startswith(prefix)]

    def rect(self, name, occurrence=0):
        return tuple(int(n) for n in self.starting(name + " ")[occurrence].split())

    def index(self, line):
        return self.lines.index(line)


def run_host(args=(), command_line=None, console_streams=None, actions="close", timeout=120, **settings):
    """Runs Scrivio.exe with args: through Wine's own command line, or with console_streams
    under console_parent, which has a console of its own and hands the host those of its
    standard streams (the driver's pipes) only; or with an exact UTF-16 command line through
    the launcher (which also gives the host a console parent)."""
    if os.path.exists(RECORD):
        os.remove(RECORD)
    settings["actions"] = actions
    if console_streams is not None:
        process = wine("console_parent.exe", console_streams, "Scrivio.exe", *args, timeout=timeout, **settings)
    elif command_line is None:
        process = wine("Scrivio.exe", *args, timeout=timeout, **settings)
    else:
        process = wine("launch.exe", "Scrivio.exe", utf16_hex(command_line), timeout=timeout, **settings)
    return Run(process)


def setUpModule():
    shutil.rmtree(PREFIX, ignore_errors=True)
    os.makedirs(WORK, exist_ok=True)
    subprocess.run(["wineboot", "-i"], env=wine_env(), capture_output=True, timeout=300)
    restart_wine()


def tearDownModule():
    restart_wine()
    shutil.rmtree(PREFIX, ignore_errors=True)


class HostRunTest(unittest.TestCase):
    def test_runs_until_the_window_is_closed(self):
        run = run_host(actions="geometry,fontchange,close")
        self.assertEqual(run.exit_code, 0, run.stderr)
        self.assertEqual(run.starting("project "),
                         [r"assets=data\app_assets icu=data\icudtl.dat app=data\app.so entrypoint="])
        self.assertEqual(run.starting("argc "), ["0 no-argv"])
        # A console borrowed from a command interpreter, which is gone again. The console has
        # no window: one hidden only by the start-up flags shows in a terminal that new
        # consoles are handed to.
        self.assertEqual(run.starting("console "), ["attached"])
        self.assertEqual(run.starting("console-window "), ["none"])
        self.assertEqual(run.starting("interpreters-running "), ["0"])
        # Standard output was redirected (to the driver's pipe): it stays there.
        self.assertIn(OUTPUT_MARKER, run.stdout.splitlines())

        # The plug-ins, in order, each through the registrar the engine gave for its name.
        registrars = [line.split() for line in run.starting("registrar ")]
        registered = [line.split() for line in run.starting("register ")]
        self.assertEqual([name for name, _ in registrars], PLUGINS)
        self.assertEqual(registered, registrars)

        # Hidden until the first frame, shown by the callback.
        self.assertEqual(run.starting("frame window-visible "), ["0"])
        self.assertEqual(run.starting("after-callback window-visible "), ["1"])
        self.assertLess(run.index("next-frame-callback"), run.index("force-redraw"))

        # 96 DPI: the logical placement as it is; the view fills the client area.
        self.assertEqual(run.starting("dpi "), ["96"])
        self.assertEqual(run.rect("window"), (10, 10, 1280, 720))
        client = run.rect("client")
        self.assertEqual(run.rect("view"), client)
        self.assertEqual(run.starting("view-controller "), [f"{client[2]}x{client[3]}"])
        self.assertEqual(run.starting("view-parent-is-window "), ["1"])
        self.assertEqual(run.starting("title "), ["Scrivio"])
        self.assertEqual(run.starting("class-icon "), ["1"])

        self.assertLess(run.index("action fontchange"), run.index("reload-fonts"))
        self.assertIn("message-loop-ran", run.lines)
        self.assertEqual(run.lines[-2:], ["view-controller-destroyed", "engine-destroyed"])

    def test_session_end_tears_the_app_down_before_the_process_ends(self):
        # At log-off or shut-down Windows may end the process once WM_ENDSESSION returns: the
        # engine (and its pending save) must be gone by then, and the loop end with 0. The
        # close after it ends a host that ignored the message, instead of the timeout.
        run = run_host(actions="end-session:0,geometry,end-session:1,close")
        self.assertEqual(run.exit_code, 0, run.stderr)
        self.assertEqual(run.starting("query-end-session "), ["1", "1"], "the host refused to let the session end")
        # A session that does not end after all leaves the app running.
        self.assertLess(run.index("end-session-returned window-exists 1"), run.index("action geometry"))
        ended = run.index("action end-session:1")
        self.assertEqual(run.lines[ended + 1:],
                         ["query-end-session 1", "view-controller-destroyed", "engine-destroyed",
                          "end-session-returned window-exists 0"])

    def test_failed_engine_or_view_exits_1_without_a_message_loop(self):
        for failing in ("view", "engine"):
            with self.subTest(failing=failing):
                run = run_host(fail=failing)
                self.assertEqual(run.exit_code, 1)
                self.assertIn(VIEW_FAILURE, run.stderr)
                self.assertNotIn("message-loop-ran", run.lines)
                self.assertEqual(run.starting("registrar "), [])
                self.assertNotIn("next-frame-callback", run.lines)
        self.assertEqual(run_host(fail="view").lines[-1], "engine-destroyed")

    def test_arguments_arrive_as_utf8(self):
        cases = [
            ("none", [], None, []),
            ("two plain", ["alpha", "\u03b2eta"], None, ["alpha", "\u03b2eta"]),
            ("quoted", None, 'Scrivio.exe "two words" plain say\\"hi\\" "a\\\\" C:\\dir\\f.txt',
             ["two words", "plain", 'say"hi"', "a\\", "C:\\dir\\f.txt"]),
            ("unpaired surrogate", None, "Scrivio.exe first a\ud800b last", ["first", "", "last"]),
        ]
        for name, args, command_line, expected in cases:
            with self.subTest(name):
                run = run_host(args=args or (), command_line=command_line)
                self.assertEqual(run.exit_code, 0, run.stderr)
                self.assertEqual(run.starting("argc "),
                                 [f"{len(expected)} {'argv' if expected else 'no-argv'}"])
                received = [bytes.fromhex(a) if a != "-" else b"" for a in run.starting("arg ")]
                self.assertEqual(received, [a.encode("utf-8") for a in expected])

    def test_console_parent_leaves_no_interpreter_running(self):
        # The launcher is a console program: the host attaches to its console, so the
        # interpreter started to lend one is not needed and must not stay behind.
        run = run_host(command_line="Scrivio.exe")
        self.assertEqual(run.exit_code, 0, run.stderr)
        self.assertEqual(run.starting("interpreters-running "), ["0"])

    def test_console_is_borrowed_from_the_system_interpreter_only(self):
        planted = os.path.join(BUNDLE, "cmd.exe")
        shutil.copy(os.path.join(BUNDLE, "planted_cmd.exe"), planted)
        try:
            run = run_host(timeout=60)
        except subprocess.TimeoutExpired:
            restart_wine()
            self.fail("the host started the cmd.exe in its own folder and waits for a console from it")
        finally:
            os.remove(planted)
        self.assertEqual(run.exit_code, 0, run.stderr)
        self.assertNotIn("planted-interpreter-ran", run.lines)
        self.assertEqual(run.starting("console "), ["attached"])

    def test_output_reaches_the_parent_console_unless_redirected(self):
        # Started as Windows starts a GUI program from a console program, the host has no
        # console and no standard handles but those handed to it. What it and the engine
        # write after start-up reaches the parent's console; a stream handed redirected (to
        # the driver's pipe) stays there.
        cases = [
            ("none", {OUTPUT_MARKER: "console", ERROR_MARKER: "console", VIEW_FAILURE: "console"}),
            ("output", {OUTPUT_MARKER: "stdout", ERROR_MARKER: "console", VIEW_FAILURE: "console"}),
            ("output,error", {OUTPUT_MARKER: "stdout", ERROR_MARKER: "stderr", VIEW_FAILURE: "stderr"}),
        ]
        for streams, destinations in cases:
            with self.subTest(handed=streams):
                run = run_host(console_streams=streams, fail="view")
                if run.exit_code == NO_CONSOLE:
                    self.skipTest(f"Wine gave console_parent no console to read: {run.stderr.strip()}")
                self.assertEqual(run.exit_code, 1, run.stderr)
                places = {"console": run.screen, "stdout": run.stdout.splitlines(),
                          "stderr": run.stderr.splitlines()}
                arrived = {line: [place for place, lines in places.items() if line in lines] for line in destinations}
                self.assertEqual(arrived, {line: [place] for line, place in destinations.items()})
                # Nothing else reaches the console: no interpreter's banner or prompt, for one.
                self.assertEqual(run.screen, [line for line, place in destinations.items() if place == "console"])

    def test_title_bar_follows_the_light_theme_setting(self):
        cases = [(0, ["20 1"]), (1, ["20 0"]), (None, [])]
        for light, expected in cases:
            with self.subTest(apps_use_light_theme=light):
                set_dword(PERSONALIZE, "AppsUseLightTheme", light)
                run = run_host()
                self.assertEqual(run.starting("dwm-attribute "), expected)
        # A theme change while running themes the title bar again, from the new setting.
        set_dword(PERSONALIZE, "AppsUseLightTheme", 1)
        run = run_host(actions="set-light:0,theme-changed,remove-light,theme-changed,close")
        set_dword(PERSONALIZE, "AppsUseLightTheme", None)
        self.assertEqual(run.starting("dwm-attribute "), ["20 0", "20 1"])
        self.assertLess(run.index("action theme-changed"), run.index("dwm-attribute 20 1"))

    def test_resizing_keeps_the_view_filling_the_client_area(self):
        run = run_host(actions="resize,geometry,dpichanged,geometry,close")
        self.assertEqual(run.rect("window", 0)[2:], (900, 500))
        self.assertEqual(run.rect("view", 0), run.rect("client", 0))
        # A DPI change moves and sizes the window to the rectangle the system suggests.
        self.assertEqual(run.rect("window", 1), (100, 120, 1000, 600))
        self.assertEqual(run.rect("view", 1), run.rect("client", 1))

    def test_messages_the_engine_handles_never_reach_the_window(self):
        run = run_host(actions="geometry,resize,geometry,close", handled=WM_SIZE)
        self.assertIn(f"engine-handled {WM_SIZE}", run.lines)
        self.assertEqual(run.rect("window", 1)[2:], (900, 500))
        self.assertEqual(run.rect("view", 1), run.rect("view", 0), "the window resized the view itself")
        self.assertNotEqual(run.rect("view", 1), run.rect("client", 1))

        run = run_host(actions="fontchange,close", handled=WM_FONTCHANGE)
        self.assertIn(f"engine-handled {WM_FONTCHANGE}", run.lines)
        self.assertNotIn("reload-fonts", run.lines)

    def test_window_scales_with_the_monitor_dpi(self):
        set_dword(DESKTOP, "LogPixels", 144)
        restart_wine()
        try:
            run = run_host(actions="geometry,close")
        finally:
            set_dword(DESKTOP, "LogPixels", None)
            restart_wine()
        self.assertEqual(run.starting("dpi "), ["144"])
        self.assertEqual(run.rect("window"), (15, 15, 1920, 1080))
        self.assertEqual(run.rect("view"), run.rect("client"))

    def test_window_fits_a_work_area_too_small_for_it(self):
        # A 1024 x 600 netbook screen, and a 1366 x 768 laptop at 125 %, where the window's
        # 1280 x 720 logical pixels are 1600 x 900: shrunk into the work area, its aspect kept.
        for size, dpi in (("1024x600", 96), ("1366x768", 120)):
            with self.subTest(screen=size, dpi=dpi):
                with screen(size, dpi):
                    run = run_host(actions="geometry,close")
                self.assertEqual(run.exit_code, 0, run.stderr)
                self.assertEqual(run.starting("dpi "), [str(dpi)])
                work_area = run.rect("work-area")
                width, height = (int(n) for n in size.split("x"))
                self.assertTrue(inside(work_area, (0, 0, width, height)), f"not on the small screen: {work_area}")
                window = run.rect("window")
                self.assertTrue(inside(window, work_area), f"window {window} outside the work area {work_area}")
                self.assertAlmostEqual(window[2] / window[3], 1280 / 720, places=2)
                self.assertGreater(max(window[2] / work_area[2], window[3] / work_area[3]), 0.9,
                                   "shrunk further than the work area needs")
                self.assertEqual(run.rect("view"), run.rect("client"))

    def test_window_cannot_be_made_smaller_than_its_least_size(self):
        # Dragged far in, the window stops at 400 x 300 logical pixels at the DPI it has now:
        # its monitor's at the start, 144 once it has moved to a monitor of that DPI.
        run = run_host(actions="min-track-size,shrink,geometry,dpichanged,min-track-size,shrink,geometry,close")
        self.assertEqual(run.exit_code, 0, run.stderr)
        self.assertEqual(run.starting("min-track-size "), [f"{MINIMUM[0]} {MINIMUM[1]}", "600 450"])
        self.assertEqual(run.rect("window", 0)[2:], MINIMUM)
        self.assertEqual(run.rect("window", 1)[2:], (600, 450))
        self.assertEqual(run.rect("view", 1), run.rect("client", 1))

    def test_help_and_version_are_printed_without_starting_the_app(self):
        # From a console, the answer reaches that console; with standard output redirected
        # (to the driver's pipe), it goes there. No engine is created, no window opened.
        cases = [("--version", "none"), ("--version", "output"), ("--help", "none")]
        for option, streams in cases:
            with self.subTest(option=option, handed=streams):
                run = run_host(args=[option], console_streams=streams)
                if run.exit_code == NO_CONSOLE:
                    self.skipTest(f"Wine gave console_parent no console to read: {run.stderr.strip()}")
                self.assertEqual(run.exit_code, 0, run.stderr)
                printed = run.stdout.splitlines() if streams == "output" else run.screen
                if option == "--version":
                    self.assertEqual(printed, [VERSION_LINE])
                else:
                    self.assertEqual(printed[:1], [USAGE_LINE])
                    self.assertTrue(any("--version" in line for line in printed[1:]), printed)
                if streams == "output":
                    self.assertEqual(run.screen, [])
                self.assertEqual(run.starting("project "), [])
                self.assertEqual(run.starting("dpi "), [])


class HostUnitsTest(unittest.TestCase):
    def test_pure_functions_window_class_and_resources(self):
        process = wine("host_units.exe", "Scrivio.exe")
        self.assertEqual(process.returncode, 0, process.stderr.decode("utf-8", "replace"))


class TypingTest(unittest.TestCase):
    def test_key_events_stop_rules_and_typing_into_edit_controls(self):
        # Also what stops a run under Wine: the foreground window changing, Escape and Ctrl sent
        # with SendInput, which GetAsyncKeyState reports as a user's keys.
        process = wine("typing_units.exe", timeout=300)
        self.assertEqual(process.returncode, 0, process.stderr.decode("utf-8", "replace"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
