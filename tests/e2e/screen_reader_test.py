#!/usr/bin/python3
"""The real program with the simulated pen, driven as a screen reader user drives it: through
its accessibility tree (AT-SPI), finding every control by its role and its name, and with the
keyboard. Runs in a private desktop (X server, session and accessibility buses, speech
services) and a fresh HOME, all removed again at the end.

usage: screen_reader_test.py SIMULATOR DEMO_SCENARIO NO_PEN_SCENARIO WEBSITE_URL

The flow: the pen connects and its scans arrive in the text area, read aloud, copy, the three
exports, and switching the interface to German. The walk: every screen, where each control a
user can focus must have a role and a name, and the controls listed below are there with their
role and name in the current interface language; Tab goes round the home screen in screen
order; Escape leaves a screen and gives the focus back to the control that opened it.
With SCRIVIO_E2E_SCREENSHOTS set to a folder, screenshots of every screen are saved there.
"""

import glob
import html.parser
import importlib
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from functools import partial

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, HERE)
from desktop_session import DesktopSession, ServiceError  # noqa: E402

a11y = None  # the module accessible, imported once the desktop session is up

# The interface languages as the interface language screen lists them, by code.
INTERFACE_LANGUAGES = {'en': 'English', 'ja': '日本语', 'de': 'Deutsch', 'fr': 'Français', 'it': 'Italiano',
                       'es': 'Español'}
SCAN_LANGUAGE_TO_CHOOSE = 'fr-FR'
# Seconds to wait: for the pen and its scans; for what an action brings (a screen, a toast, a
# file); for a control on a screen that is already shown.
PEN, ACTION, SHOWN = 60, 20, 5


def catalogs(website):
    """The message catalogs by interface language code, as the build fills them in."""
    found = {}
    for path in glob.glob(os.path.join(SOURCE, 'app', 'l10n', 'catalogs', 'intl_*.json')):
        with open(path, encoding='utf-8') as file:
            texts = json.load(file)
        code = os.path.basename(path)[len('intl_'):-len('.json')]
        found[code] = {key: text.replace('@SCRIVIO_WEBSITE_URL@', website) for key, text in texts.items()}
    return found


def scan_language_name(language_id, code):
    with open(os.path.join(SOURCE, 'assets', 'config', 'language.json'), encoding='utf-8') as file:
        entries = json.load(file)['language']
    return next(entry['subname_' + code] for entry in entries if entry['langId'] == language_id)


def scans(scenario):
    """The scenario's scans as the text area shows them (each trimmed and followed by a space),
    in groups: those before the pen's first drop, and those after it."""
    groups = [[]]
    with open(scenario, encoding='utf-8') as file:
        for line in file:
            words = line.strip().split(' ', 2)
            if words[0] == 'frame':
                groups[-1].append(words[2].replace('\\n', '\n').strip() + ' ')
            elif words[0] == 'drop' and len(groups) == 1:
                groups.append([])
    return groups


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    simulator, demo, no_pen = (os.path.abspath(path) for path in sys.argv[1:4])
    website = sys.argv[4]
    folder = tempfile.mkdtemp(prefix='scrivio-e2e-')
    session = DesktopSession(folder)
    failures = []
    started = time.monotonic()
    try:
        session.start()
        session.environment['QT_LINUX_ACCESSIBILITY_ALWAYS_ON'] = '1'
        # A desktop that knows the file types but has no program for them: the program then
        # says where it saved an export instead of opening it.
        desktop_data = os.path.join(folder, 'share')
        os.makedirs(desktop_data)
        os.symlink('/usr/share/mime', os.path.join(desktop_data, 'mime'))
        session.environment['XDG_DATA_DIRS'] = desktop_data
        # pyatspi finds the accessibility bus through these when it is imported.
        os.environ.update(DISPLAY=session.environment['DISPLAY'],
                          DBUS_SESSION_BUS_ADDRESS=session.environment['DBUS_SESSION_BUS_ADDRESS'])
        global a11y
        a11y = importlib.import_module('accessible')
        texts = catalogs(website)
        dictionary = Dictionary()
        dictionary.remember_in(session.home)
        try:
            failures += run_checks(session, [simulator, demo], session.home, flow_checks(texts, scans(demo)))
        finally:
            dictionary.stop()
        failures += run_checks(session, [simulator, no_pen], os.path.join(folder, 'home-without-pen'),
                               checks_without_pen(texts))
    except (ServiceError, ImportError) as error:
        failures.append(f'the desktop session: {error}')
    finally:
        session.stop()
        shutil.rmtree(folder, ignore_errors=True)
    print(f'ran for {time.monotonic() - started:.0f} s')
    if failures:
        print('\nfailed:\n' + '\n'.join('FAIL: ' + failure for failure in failures))
        return 1
    return 0


class Dictionary:
    """A dictd of the test's own on a free loopback port, with a fixture database made by dictfmt
    that defines words of the demo scenario's first scan and of the Orca test's."""

    DEFINITION = 'a small wild canine with a bushy tail'
    MAPLE = 'a tree with lobed leaves and winged fruit'

    def __init__(self):
        # A folder of its own, open to all: dictd, started as root, reads it as its own user.
        self.folder = tempfile.mkdtemp(prefix='scrivio-e2e-dictd-')
        os.chmod(self.folder, 0o755)
        base = os.path.join(self.folder, 'fixture-wn')
        subprocess.run(['dictfmt', '-j', '--utf8', '--quiet', '-s', 'Fixture WordNet', base],
                       input=f':fox:{self.DEFINITION}\n:brown:of the colour of wood\n:maple:{self.MAPLE}\n', text=True, check=True)
        for suffix in ('.dict', '.index'):
            os.chmod(base + suffix, 0o644)
        config = os.path.join(self.folder, 'dictd.conf')
        with open(config, 'w') as file:
            file.write('access { allow 127.0.0.1 }\n'
                       f'database fixture-wn {{ data "{base}.dict" index "{base}.index" }}\n')
        with socket.socket() as probe:
            probe.bind(('127.0.0.1', 0))
            self.port = probe.getsockname()[1]
        self.process = subprocess.Popen(
            ['dictd', '--config', config, '--port', str(self.port), '--listen-to', '127.0.0.1', '--pid-file',
             os.path.join(self.folder, 'dictd.pid'), '-d', 'nodetach', '--locale', 'C.UTF-8'],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def listening():
            with socket.socket() as attempt:
                return attempt.connect_ex(('127.0.0.1', self.port)) == 0
        deadline = time.monotonic() + 10
        while not listening():
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise ServiceError('the fixture dictd did not start')
            time.sleep(0.1)

    def remember_in(self, home):
        """Makes the program of home look words up here."""
        settings = os.path.join(home, '.config', 'Scrivio')
        os.makedirs(settings, exist_ok=True)
        with open(os.path.join(settings, 'Scrivio.ini'), 'a') as file:
            file.write(f'[General]\nkey_dict_server=127.0.0.1:{self.port}\n')

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.folder, ignore_errors=True)


def run_checks(session, command, home, checks):
    """Starts the program in home and runs the checks one after the other, each from the home
    screen; a failed check is reported and the next one goes on. Returns the failures."""
    environment = a11y.home_environment(session.environment, home)
    os.makedirs(home, exist_ok=True)

    def focused(program):
        program.focus_window()
        return program

    return a11y.run_program(command, environment, os.path.join(session.folder, os.path.basename(home) + '.log'),
                            checks, focused, go_home)


def go_home(program):
    """Back to the home screen after a failed check: Escape closes dialogs and pushed screens."""
    def at_home():
        return len(program.windows()) == 1 and program.find({a11y.pyatspi.ROLE_TEXT}, re.compile('.*'))

    for _ in range(4):
        if at_home():
            return
        program.focus_window()
        program.key('Escape')
        try:
            a11y.wait_for(at_home, 2, 'the home screen')
        except a11y.Failure:
            pass


# The screens: the controls each must show, in the current interface language (t), with their
# role, name (a text, or a pattern for a name with a changing part) and states.

@dataclass
class Control:
    roles: set
    name: object
    states: tuple = ()
    description: object = None  # a text, or a pattern for one with a changing part

    def __str__(self):
        states = ''.join(f' {a11y.pyatspi.stateToString(state).lower()}' for state in self.states)
        described = f' described "{a11y.pattern_text(self.description)}"' if self.description else ''
        return f'{a11y.roles_text(self.roles)} "{a11y.pattern_text(self.name)}"{states}{described}'


def push(name, description=None):
    return Control({a11y.pyatspi.ROLE_PUSH_BUTTON}, name, description=description)


def label(name):
    return Control({a11y.pyatspi.ROLE_LABEL}, name)


def list_item(name, current=False):
    p = a11y.pyatspi
    return Control({p.ROLE_LIST_ITEM}, name, (p.STATE_SELECTED, p.STATE_CHECKED) if current else ())


def prefixed(prefix):
    """A name made of prefix, a space and a value."""
    return re.compile(re.escape(prefix) + ' .+')


def scan_language_row(t, language=None):
    return push(f'{t["text_scan_language"]} {language}' if language else prefixed(t['text_scan_language']))


def read_voice_row(t, voice=None):
    return push(f'{t["text_read_voice"]} {voice}' if voice else prefixed(t['text_read_voice']))


def type_into_apps_switch(t):
    return Control({a11y.pyatspi.ROLE_CHECK_BOX}, t['text_type_into_apps'])


def read_each_scan_switch(t):
    return Control({a11y.pyatspi.ROLE_CHECK_BOX}, t['text_read_each_scan'])


def text_area(t):
    p = a11y.pyatspi
    return Control({p.ROLE_TEXT}, t['text_scanned_text'], (p.STATE_EDITABLE, p.STATE_MULTI_LINE))


def read_aloud_button(t):
    p = a11y.pyatspi
    return Control({p.ROLE_PUSH_BUTTON, p.ROLE_TOGGLE_BUTTON}, t['text_read_aloud'])


def home_screen(t, connected=True):
    """In Tab order."""
    return ([] if connected else [push(t['text_connect'])]) + [
        push(t['text_settings']), scan_language_row(t), read_voice_row(t), type_into_apps_switch(t),
        read_each_scan_switch(t), text_area(t), read_aloud_button(t), push(t['text_repeat_last_scan']),
        push(t['text_copy_text']), push(t['text_speech_speed']), push(t['title_history']), push(t['text_clear_text']),
        # The hint, then the entry's key as Qt writes it in the interface language.
        *[push(t[key], description=re.compile(re.escape(t['text_export_hint'] + ' ')
                                               + re.escape(t['text_shortcut']).replace(re.escape('{key}'), '.+')))
          for key in ('text_txt', 'text_word', 'text_pdf')], push(t['text_save_as'])]


def pushed_screen(t, title, *controls):
    """Its title first: the sign that the screen is open."""
    return [label(title), push(t['text_back'])] + list(controls)


def language_list(t, current):
    p = a11y.pyatspi
    return pushed_screen(t, t['text_select_language'], Control({p.ROLE_LIST}, t['text_select_language']),
                         list_item(current, current=True))


def interface_language_row(t, language):
    return push(f'{t["text_interface_language"]} {INTERFACE_LANGUAGES[language]}')


def settings_screen(t, language):
    return pushed_screen(t, t['text_settings'], push(t['title_reading']), interface_language_row(t, language),
                         label(t['text_keep_scans']), Control({a11y.pyatspi.ROLE_COMBO_BOX}, t['text_keep_forever']),
                         push(t['text_forget_scans']), push(t['text_about']))


def reading_screen(t):
    """Qt on Linux names a list box by its value and relates its label to it."""
    p = a11y.pyatspi
    return pushed_screen(t, t['title_reading'], label(t['text_reading_text_size']),
                         Control({p.ROLE_COMBO_BOX}, t['text_reading_interface_size']),
                         label(t['text_reading_font']), Control({p.ROLE_COMBO_BOX}, t['text_reading_interface_font']),
                         label(t['text_reading_letter_spacing']),
                         Control({p.ROLE_COMBO_BOX}, t['text_reading_spacing_normal']),
                         label(t['text_reading_line_spacing']), Control({p.ROLE_COMBO_BOX}, '1.0'),
                         label(t['text_reading_line_width']), Control({p.ROLE_COMBO_BOX}, t['text_reading_full_width']),
                         label(t['text_reading_theme']), Control({p.ROLE_COMBO_BOX}, t['text_reading_theme_light']),
                         label(t['text_reading_mark']), Control({p.ROLE_COMBO_BOX}, t['text_reading_mark_word']),
                         Control({p.ROLE_CHECK_BOX}, t['text_reading_line_focus']),
                         Control({p.ROLE_TEXT}, t['text_reading_preview']))


def search_field(t):
    p = a11y.pyatspi
    return Control({p.ROLE_ENTRY, p.ROLE_TEXT}, t['text_search_scans'])


def history_screen(t):
    """Qt on Linux names a list box by its value."""
    p = a11y.pyatspi
    return pushed_screen(t, t['title_history'], search_field(t), label(t['text_history_day']),
                         Control({p.ROLE_COMBO_BOX}, t['text_history_any_day']), label(t['text_history_language']),
                         Control({p.ROLE_COMBO_BOX}, t['text_history_any_language']),
                         Control({p.ROLE_LIST}, t['title_history']), push(t['text_history_insert']),
                         push(t['text_history_copy']), push(t['text_read_aloud']), push(t['text_history_delete']),
                         push(t['text_history_export']))


def search_history_and_insert(program, t, word):
    """Types word into the search field: the list keeps the scans that hold it; the first of them,
    chosen with the keyboard and inserted, comes into the text area."""
    p = a11y.pyatspi
    area = the_text_area(program)
    before = a11y.text_of(area)
    focus(wait(program, search_field(t)))
    program.x('xdotool', 'type', '--delay', '50', word)
    found = Control({p.ROLE_LIST_ITEM}, re.compile('.*' + re.escape(word) + '.*'))
    wait(program, found, ACTION)
    a11y.wait_for(lambda: all(word in item.name for item in program.controls()
                              if item.getRole() == p.ROLE_LIST_ITEM and ':' in item.name), ACTION,
                  f'only scans holding "{word}" in the list')
    program.key('Tab', 'Tab', 'Tab')  # past the day and language lists, to the list
    program.key('Down')
    focus(wait(program, push(t['text_history_insert'])))
    program.key('space')
    a11y.wait_for(lambda: word in a11y.text_of(area)[len(before):], ACTION,
                  f'the scan holding "{word}" inserted into the text area')


def interface_language_screen(t, language):
    p = a11y.pyatspi
    return pushed_screen(t, t['text_interface_language'], Control({p.ROLE_LIST}, t['text_interface_language']),
                         *[list_item(name, current=code == language) for code, name in INTERFACE_LANGUAGES.items()])


def link(name):
    return Control({a11y.pyatspi.ROLE_LINK}, name)


def about_screen(t):
    return pushed_screen(t, t['text_about'], link(t['text_url']), link(t['text_user_agreement']),
                         link(t['text_user_policy']))


def speed_slider(t):
    return Control({a11y.pyatspi.ROLE_SLIDER}, t['text_speech_speed'])


def speed_dialog(t):
    return [label(t['text_speech_speed']), speed_slider(t), push(t['text_confirm']), push(t['text_cancel'])]


def searching_indicator(t):
    p = a11y.pyatspi
    return Control({p.ROLE_ANIMATION, p.ROLE_PROGRESS_BAR}, t['text_scan_scanpan'], (p.STATE_BUSY,))


def pairing_screen(t):
    return pushed_screen(t, t['text_ble_connect'], searching_indicator(t))


# Finding controls by the tables, and moving between screens with the keyboard.

def the_text_area(program):
    """The home screen's text area, found by its role alone: the flow checks its text, the
    walk its name."""
    return program.wait({a11y.pyatspi.ROLE_TEXT}, re.compile('.*'))


def find(program, control):
    return next((node for node in program.controls() if a11y.matches(node, control.roles, control.name)
                 and all(a11y.has_state(node, state) for state in control.states)
                 and described(node, control.description)), None)


def described(node, description):
    if description is None:
        return True
    if isinstance(description, str):
        return node.description == description
    return description.fullmatch(node.description or '') is not None


def wait(program, control, timeout=SHOWN):
    return a11y.wait_for(lambda: find(program, control), timeout,
                         lambda: f'{control}; on screen: {program.summary()}')


def check_screen(program, name, controls):
    """Every focusable control has a role and a name, and the listed controls are all there."""
    p = a11y.pyatspi
    problems = []
    unnamed = [a11y.describe(node) for node in program.controls() if a11y.has_state(node, p.STATE_FOCUSABLE)
               and (node.getRole() in a11y.ROLELESS or not node.name.strip())]
    if unnamed:
        problems.append('focusable controls without a role or a name: ' + ', '.join(unnamed))
    missing = [str(control) for control in controls if not find(program, control)]
    if missing:
        problems.append('missing: ' + ', '.join(missing) + '; on screen: ' + program.summary())
    if problems:
        raise a11y.Failure(f'on the {name}: ' + '; '.join(problems))


def focus(node):
    node.queryComponent().grabFocus()
    a11y.wait_for(lambda: a11y.has_state(node, a11y.pyatspi.STATE_FOCUSED), ACTION,
                  f'the focus on {a11y.describe(node)}')


def open_with_keyboard(program, opener, screen, controls):
    """Focuses opener, presses Space, and waits for the screen's first control."""
    focus(opener)
    program.key('space')
    try:
        return wait(program, controls[0], ACTION)
    except a11y.Failure as failure:
        raise a11y.Failure(f'Space on {a11y.describe(opener)} did not open the {screen}: {failure}') from None


def leave_with_escape(program, opener, screen, controls):
    description = a11y.describe(opener)
    program.key('Escape')
    a11y.wait_for(lambda: not find(program, controls[0]), ACTION, f'the {screen} to close on Escape')
    # A window manager gives the keyboard back to the main window when a dialog closes; here
    # there is none to do it.
    program.focus_window()
    a11y.wait_for(lambda: a11y.has_state(opener, a11y.pyatspi.STATE_FOCUSED), ACTION,
                  lambda: f'the focus back on {description} after Escape on the {screen}; focused: '
                          + (a11y.describe(program.focused()) if program.focused() else 'nothing'))


def visit(program, opener_control, screen, controls, row, inside=None):
    """Opens a screen from its opener with the keyboard, takes its screenshots (focus on row,
    then on its first button), checks it, runs inside (the screens opened from it), and leaves
    it with Escape."""
    opener = wait(program, opener_control)
    open_with_keyboard(program, opener, screen, controls)
    button = next(control for control in controls if control.roles == {a11y.pyatspi.ROLE_PUSH_BUTTON})
    screenshots(program, screen, row, button)
    check_screen(program, screen, controls)
    if inside:
        inside()
    leave_with_escape(program, opener, screen, controls)


def screenshots(program, screen, row, button):
    """The screen with the focus on a row (if it has one), then on a button."""
    if not os.environ.get('SCRIVIO_E2E_SCREENSHOTS'):
        return
    for kind, control in (('row', row), ('button', button)):
        node = control and find(program, control)
        if node and a11y.has_state(node, a11y.pyatspi.STATE_FOCUSABLE):
            focus(node)
            program.screenshot(f'{screen.replace(" ", "-")}-{kind}')


# The flow with the demo scenario.

def flow_checks(texts, scan_groups):
    t = texts['en']
    before_drop = ''.join(scan_groups[0])
    everything = ''.join(sum(scan_groups, []))
    p = a11y.pyatspi

    def wait_for_text(program, expected, timeout):
        area = the_text_area(program)
        a11y.wait_for(lambda: a11y.text_of(area) == expected, timeout,
                      lambda: f'the text area to read {expected!r}; it reads {a11y.text_of(area)!r}')

    # The connection row names the pen the demo scenario plays.
    connected = t['text_connected_pen'].replace('{name}', 'Scrivio')

    def connects_and_receives_scans(program):
        """the pen connects and its scans arrive in the text area"""
        program.wait({p.ROLE_LABEL}, connected, PEN)
        wait_for_text(program, before_drop, PEN)

    def reads_aloud(program):
        """Read aloud shows speaking (checked) and pausing again"""
        wait(program, read_voice_row(t), ACTION)  # the voices have come
        button = wait(program, read_aloud_button(t))
        if a11y.has_state(button, p.STATE_CHECKED):
            raise a11y.Failure('Read aloud is checked before speaking')
        a11y.activate(button)
        a11y.wait_for(lambda: a11y.has_state(button, p.STATE_CHECKED), ACTION, 'Read aloud checked while speaking')
        a11y.activate(button)
        a11y.wait_for(lambda: not a11y.has_state(button, p.STATE_CHECKED), ACTION,
                      'Read aloud unchecked after pausing')

    def copies(program):
        """Copy text puts the text on the clipboard and says so"""
        expected = a11y.text_of(the_text_area(program))
        a11y.activate(wait(program, push(t['text_copy_text'])))
        program.wait({p.ROLE_NOTIFICATION}, t['hint_copy_success'], ACTION)
        a11y.wait_for(lambda: program.clipboard() == expected, ACTION,
                      lambda: f'the clipboard to hold {expected!r}; it holds {program.clipboard()!r}')

    def looks_up_a_word(program):
        """Ctrl+D on a word of the text: the dictionary panel below it holds the word's definition;
        Escape gives the text area the focus back"""
        area = the_text_area(program)
        focus(area)
        program.key('ctrl+Home', 'ctrl+Right', 'ctrl+Right', 'ctrl+Right')  # into "fox"
        program.key('ctrl+d')
        # A read-only text: Qt gives it the role of a label, with its text.
        panel = Control({p.ROLE_LABEL, p.ROLE_TEXT, p.ROLE_DOCUMENT_TEXT}, t['text_dict_title'])
        shown = wait(program, panel, ACTION)
        a11y.wait_for(lambda: Dictionary.DEFINITION in a11y.text_of(shown), ACTION,
                      lambda: f'the definition in the dictionary panel; it reads {a11y.text_of(shown)!r}')
        a11y.wait_for(lambda: program.focused() and program.focused().name == t['text_dict_title'], ACTION,
                      'the focus on the dictionary panel')
        program.key('Escape')
        a11y.wait_for(lambda: program.focused() and program.focused().name == t['text_scanned_text'], ACTION,
                      'the focus back on the text area after Escape')

    def receives_the_scans_after_a_drop(program):
        """the pen comes back after a drop and its last scan arrives"""
        wait_for_text(program, everything, PEN)
        program.wait({p.ROLE_LABEL}, connected, PEN)

    def exports(program):
        """txt, Word and PDF each write their document into Documents/Scrivio and say where"""
        folder = os.path.join(program.environment['HOME'], 'Documents', 'Scrivio')
        for key, extension in (('text_txt', '.txt'), ('text_word', '.rtf'), ('text_pdf', '.pdf')):
            existing = set(glob.glob(os.path.join(folder, '*' + extension)))
            a11y.activate(wait(program, push(t[key])))
            path = a11y.wait_for(lambda: set(glob.glob(os.path.join(folder, '*' + extension))) - existing, ACTION,
                                 f'a new {extension} file in {folder}').pop()
            program.wait({p.ROLE_NOTIFICATION}, t['hint_write_success'].replace('{path}', path), ACTION)
            written = document_words(path)
            if written != everything.split():
                raise a11y.Failure(f'{path} holds {written}, not the words of {everything!r}')

    def tabs_round_the_home_screen(program):
        """Tab goes round the home screen in screen order and leaves the text alone"""
        tab_walk(program, 'home', home_screen(t))

    def walks_every_screen(program):
        """every screen names its controls; Escape returns the focus to the opener"""
        walk(program, t)

    def switches_to_german(program):
        """choosing Deutsch renames the controls of every screen"""
        de = texts['de']
        a11y.activate(wait(program, push(t['text_settings'])))
        a11y.activate(wait(program, interface_language_row(t, 'en'), ACTION))
        a11y.activate(wait(program, list_item(INTERFACE_LANGUAGES['de']), ACTION))
        wait(program, label(de['text_settings']), ACTION)
        check_screen(program, 'settings screen in German', settings_screen(de, 'de'))
        a11y.activate(wait(program, push(de['text_back'])))
        wait(program, push(de['text_copy_text']), ACTION)
        check_screen(program, 'home screen in German', home_screen(de))

    return [connects_and_receives_scans, reads_aloud, copies, looks_up_a_word, receives_the_scans_after_a_drop, exports,
            tabs_round_the_home_screen, walks_every_screen, switches_to_german]


def walk(program, t):
    """The home screen and every screen reached from it, checked one by one; the problems of
    all of them are reported together."""
    problems = []

    def step(what, action):
        try:
            action()
        except a11y.Failure as failure:
            problems.append(f'{what}: {failure}')
            go_home(program)

    home = home_screen(t)
    step('home screen', lambda: (screenshots(program, 'home', scan_language_row(t), push(t['text_copy_text'])),
                                 check_screen(program, 'home screen', home)))
    step('speed dialog', lambda: visit(program, push(t['text_speech_speed']), 'speed dialog', speed_dialog(t),
                                       speed_slider(t)))

    # A language list marks the row of the current choice, and on a first start there is none:
    # the home screen starts with names of its own. So a row is chosen first, the home screen's
    # row then names it, and the list, opened again, marks it.
    def language_list_screen(row, screen, pick):
        open_with_keyboard(program, wait(program, row()), screen, [label(t['text_select_language'])])
        item = wait(program, pick, ACTION)
        name = item.name
        a11y.activate(item)
        wait(program, row(name), ACTION)
        visit(program, row(name), screen, language_list(t, name), list_item(name))

    scan_language = list_item(scan_language_name(SCAN_LANGUAGE_TO_CHOOSE, 'en'))
    step('scan language list', lambda: language_list_screen(partial(scan_language_row, t), 'scan language list',
                                                            scan_language))
    any_voice = Control({a11y.pyatspi.ROLE_LIST_ITEM}, re.compile('.+'))
    step('read voice list', lambda: language_list_screen(partial(read_voice_row, t), 'read voice list', any_voice))

    def settings_screens():
        visit(program, interface_language_row(t, 'en'), 'interface language screen',
              interface_language_screen(t, 'en'), list_item(INTERFACE_LANGUAGES['en']))
        visit(program, push(t['text_about']), 'about screen', about_screen(t), link(t['text_user_agreement']))
        visit(program, push(t['title_reading']), 'reading screen', reading_screen(t),
              Control({a11y.pyatspi.ROLE_COMBO_BOX}, t['text_reading_interface_size']))

    step('history', lambda: visit(program, push(t['title_history']), 'history screen', history_screen(t),
                                  search_field(t), partial(search_history_and_insert, program, t, 'Umlauten')))
    step('settings', lambda: visit(program, push(t['text_settings']), 'settings screen', settings_screen(t, 'en'),
                                   interface_language_row(t, 'en'), settings_screens))
    if problems:
        raise a11y.Failure('\n  '.join([''] + problems))


class _TextOfHtml(html.parser.HTMLParser):
    """The words of an HTML page's body."""

    def __init__(self):
        super().__init__()
        self.words = []
        self.skipping = 0

    def handle_starttag(self, tag, attrs):
        self.skipping += tag in ('head', 'style', 'title')

    def handle_endtag(self, tag):
        self.skipping -= tag in ('head', 'style', 'title')

    def handle_data(self, data):
        if not self.skipping:
            self.words += data.split()


def document_words(path):
    """The words of an exported document, read back by independent tools."""
    if path.endswith('.txt'):
        with open(path, encoding='utf-8') as file:
            return file.read().split()
    if path.endswith('.pdf'):
        return subprocess.run(['pdftotext', path, '-'], capture_output=True, text=True).stdout.split()
    reader = _TextOfHtml()
    reader.feed(subprocess.run(['unrtf', '--html', path], capture_output=True, text=True).stdout)
    return reader.words


def tab_walk(program, screen, controls):
    """From the first control, Tab visits each of controls in order and comes back round to the
    first; the text area keeps its text (no tab character typed into it)."""
    area = the_text_area(program)
    text = a11y.text_of(area)
    program.focus_window()
    focus(wait(program, controls[0]))
    visited = []
    for index in range(len(controls)):
        before = program.focused()
        program.key('Tab')

        def moved():
            now = program.focused()
            return now if now and now != before else None

        try:
            visited.append(a11y.wait_for(moved, SHOWN, 'the focus to move'))
        except a11y.Failure:
            visited.append(before)
        program.screenshot(f'{screen}-tab-{index + 1:02d}')
    expected = controls[1:] + controls[:1]
    problems = []
    if any(not node or not a11y.matches(node, control.roles, control.name)
           for node, control in zip(visited, expected)):
        problems.append('Tab visited ' + ', '.join(a11y.describe(node) if node else 'nothing' for node in visited)
                        + '; expected ' + ', '.join(str(control) for control in expected))
    if a11y.text_of(area) != text:
        problems.append(f'the text changed from {text!r} to {a11y.text_of(area)!r}')
    if problems:
        raise a11y.Failure('; '.join(problems))


# Without a pen in reach: the Connect button and the pairing screen.

def checks_without_pen(texts):
    t = texts['en']
    p = a11y.pyatspi

    def offers_connect(program):
        """without a pen the home screen says so and offers Connect (and the voices come)"""
        program.wait({p.ROLE_LABEL}, t['text_disconnect'], PEN)
        wait(program, push(t['text_connect']), ACTION)
        wait(program, read_voice_row(t), ACTION)

    def pairing(program):
        """Connect opens the pairing screen, which names its controls; Escape goes back"""
        # Quickly, before the search that started with the program gives up and closes it.
        visit(program, push(t['text_connect']), 'pairing screen', pairing_screen(t), None)

    def tabs_with_connect(program):
        """Tab goes round the home screen from the Connect button"""
        tab_walk(program, 'home-without-pen', home_screen(t, connected=False))

    return [offers_connect, pairing, tabs_with_connect]


if __name__ == '__main__':
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())
