"""Finding and driving a program's controls through AT-SPI, by role and name, and the keys
and clipboard of its X display, as a screen reader user's tools would. Import it only once the
desktop session is up: pyatspi reaches the accessibility bus through DISPLAY and the session
bus of the environment at import time."""

import os
import re
import shutil
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from speech_services import die_with_parent  # noqa: E402

# Roles that tell a screen reader user nothing about what a control does.
ROLELESS = {pyatspi.ROLE_INVALID, pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL,
            pyatspi.ROLE_REDUNDANT_OBJECT}
ACTIVATING_ACTIONS = ('press', 'activate', 'click', 'toggle', 'jump')


class Failure(Exception):
    """A check that failed; the message says what was expected and what was found."""


def wait_for(predicate, timeout, what):
    """predicate's first true value, polled; Failure naming what after timeout seconds.
    what may be a function, called at the time of the failure to tell what was found."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f'timed out after {timeout} s waiting for {what() if callable(what) else what}')
        time.sleep(0.1)


def describe(node):
    try:
        return f'{node.getRoleName()} "{node.name}"'
    except Exception:  # the object went away meanwhile
        return 'a control that went away'


def has_state(node, state):
    try:
        return node.getState().contains(state)
    except Exception:
        return False


def children(node):
    try:
        return [child for child in node if child is not None]
    except Exception:
        return []


def showing(root):
    """root's descendants on screen, in tree order; hidden subtrees are skipped."""
    for child in children(root):
        if has_state(child, pyatspi.STATE_SHOWING):
            yield child
            yield from showing(child)


def matches(node, roles, name):
    """Whether node has one of roles and a name that is name (text) or fully matches it (pattern)."""
    try:
        if node.getRole() not in roles:
            return False
        return name.fullmatch(node.name) is not None if isinstance(name, re.Pattern) else node.name == name
    except Exception:
        return False


def text_of(node):
    try:
        return node.queryText().getText(0, -1)
    except Exception:
        return None


def activate(node):
    """Runs the control's action that activates it: press, activate, ... in that preference."""
    action = node.queryAction()
    names = [action.getName(index).lower() for index in range(action.nActions)]
    for wanted in ACTIVATING_ACTIONS:
        if wanted in names:
            action.doAction(names.index(wanted))
            return
    raise Failure(f'{describe(node)} has no action that activates it, only {names}')


class Program:
    """The program under test, started in the desktop session, and its accessible application."""

    def __init__(self, command, environment, log_path):
        self.environment = environment
        self.log_path = log_path
        self.log = open(log_path, 'w', encoding='utf-8')
        self.process = subprocess.Popen(command, cwd=environment['HOME'], env=environment,
                                        stdout=self.log, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        desktop = pyatspi.Registry.getDesktop(0)
        # Read every property afresh: nothing here listens to the events that keep a cache true.
        desktop.setCacheMask(pyatspi.cache.NONE)
        self.app = wait_for(lambda: self._application(desktop), 60,
                            'the program in the accessibility tree (is QT_LINUX_ACCESSIBILITY_ALWAYS_ON set?)')

    def _application(self, desktop):
        if self.process.poll() is not None:
            raise Failure(f'the program ended with exit code {self.process.returncode}:\n{self.output()}')
        for app in children(desktop):
            try:
                if app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def output(self):
        if not self.log.closed:
            self.log.flush()
        with open(self.log_path, encoding='utf-8', errors='replace') as log:
            return log.read()[-4000:]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()

    # Finding controls.

    def windows(self):
        return [window for window in children(self.app) if has_state(window, pyatspi.STATE_SHOWING)]

    def controls(self):
        """Every control on screen, in all the program's windows."""
        for window in self.windows():
            yield window
            yield from showing(window)

    def find(self, roles, name):
        return next((node for node in self.controls() if matches(node, roles, name)), None)

    def wait(self, roles, name, timeout=20):
        return wait_for(lambda: self.find(roles, name), timeout,
                        lambda: f'a {roles_text(roles)} named "{pattern_text(name)}"; on screen: {self.summary()}')

    def focused(self):
        return next((node for node in self.controls() if has_state(node, pyatspi.STATE_FOCUSED)), None)

    def summary(self):
        """The named or focusable controls on screen, for failure messages."""
        shown = [describe(node) for node in self.controls()
                 if node.name or has_state(node, pyatspi.STATE_FOCUSABLE)]
        return ', '.join(shown) or 'nothing'

    # The keyboard, the window and the clipboard of the display.

    def x(self, *arguments):
        """Runs an X client (xdotool, xclip, import) on the program's display."""
        try:
            return subprocess.run(list(arguments), env=self.environment, capture_output=True, text=True, timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure(f'{" ".join(arguments)} gave no answer within 30 s') from None

    def key(self, *keys):
        result = self.x('xdotool', 'key', '--delay', '50', *keys)
        if result.returncode != 0:
            raise Failure(f'xdotool key {" ".join(keys)} failed: {result.stderr}')

    def focus_window(self):
        """Gives the program's window the keyboard (there is no window manager to do it)."""
        search = ('xdotool', 'search', '--onlyvisible', '--pid', str(self.process.pid))
        found = wait_for(lambda: self.x(*search).stdout.split(), 20, 'the program\'s window on the display')
        for window in found:
            self.x('xdotool', 'windowfocus', '--sync', window)

    def clipboard(self):
        result = self.x('xclip', '-o', '-selection', 'clipboard')
        return result.stdout if result.returncode == 0 else None

    def screenshot(self, name):
        folder = os.environ.get('SCRIVIO_E2E_SCREENSHOTS')
        if not folder:
            return
        if not shutil.which('import'):
            raise Failure('screenshots need ImageMagick\'s import: install imagemagick')
        os.makedirs(folder, exist_ok=True)
        self.x('import', '-window', 'root', os.path.join(folder, name + '.png'))


def home_environment(environment, home):
    """environment with home as HOME and the XDG folders inside it."""
    return dict(environment, HOME=home, XDG_CONFIG_HOME=os.path.join(home, '.config'),
                XDG_DATA_HOME=os.path.join(home, '.local', 'share'), XDG_CACHE_HOME=os.path.join(home, '.cache'))


def run_each(program, checks, argument, recover):
    """Runs the checks one after the other, each given argument; a failed check is reported,
    recover(argument) brings the program back to where the next check starts, and the next one
    goes on. Returns the failures."""
    failures = []
    for check in checks:
        if program.process.poll() is not None:
            failures.append(f'{check.__doc__}: the program ended with exit code {program.process.returncode}')
            break
        began = time.monotonic()
        try:
            check(argument)
            print(f'ok: {check.__doc__} ({time.monotonic() - began:.0f} s)')
        except Failure as failure:
            print(f'FAIL: {check.__doc__} ({time.monotonic() - began:.0f} s)\n  {failure}')
            failures.append(f'{check.__doc__}: {failure}')
            recover(argument)
    return failures


def run_program(command, environment, log_path, checks, prepare, recover, not_started=''):
    """Starts the program and runs the checks on it (run_each), each given prepare(program);
    not_started says, before the reason, why a program that did not start may not have. Returns
    the failures; after any, the program's output is printed. The program is stopped."""
    failures = []
    program = None
    try:
        try:
            program = Program(command, environment, log_path)
        except Failure as failure:
            raise Failure(not_started + str(failure)) from None
        failures += run_each(program, checks, prepare(program), recover)
    except Failure as failure:
        failures.append(f'starting {" ".join(command)}: {failure}')
    finally:
        if program:
            if failures:
                print('--- program output ---\n' + program.output())
            program.stop()
    return failures


def roles_text(roles):
    return ' or '.join(sorted(Atspi.role_get_name(role) for role in roles))


def pattern_text(name):
    return name.pattern if isinstance(name, re.Pattern) else name
