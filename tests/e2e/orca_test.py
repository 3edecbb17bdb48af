#!/usr/bin/python3
"""The real program under the real Orca screen reader, with the simulated pen: what a blind
user hears. A private desktop (X server, Openbox, session bus, dconf, the accessibility bus,
PulseAudio and speech-dispatcher with eSpeak NG) runs Orca with its default settings in a fresh
HOME; Orca turns accessibility on, and the program, started after it as a user starts it,
follows that switch. The test types on the keyboard (xdotool) and reads what Orca sent to
speech-dispatcher from speech-dispatcher's own log. AT-SPI serves only to wait for a screen and
to put the focus on a control before a check, never to tell what Orca said.

usage: orca_test.py SIMULATOR SCENARIO NO_PEN_SCENARIO

SCENARIO is orca_scans.scenario (its scans are read from it); NO_PEN_SCENARIO has no pen, for
the Connect button and the pairing screen. With SCRIVIO_E2E_LOGS set to a folder, Orca runs with
its debug log, and that log, speech-dispatcher's and the program's output are kept there.
"""

import functools
import importlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # the modules imported from the source tree leave nothing in it
from desktop_session import DesktopSession, ServiceError  # noqa: E402
from orca_speech import SpeechLog, normalized, plain  # noqa: E402
from screen_reader_test import INTERFACE_LANGUAGES, Dictionary, catalogs, scans  # noqa: E402
from speech_services import die_with_parent, stop  # noqa: E402

a11y = None  # the module accessible, imported once the desktop session is up

# Seconds to wait: for Orca to start; for the pen and its scans; for a screen or the program's
# speech after a key; for Orca's words after a key (it says them within a fraction of a second);
# for an announcement, a toast or a screen's name; for the reading to go on after a pause.
ORCA_START, PEN, ACTION, SPOKEN, ANNOUNCE, RESUME = 60, 60, 15, 2.5, 5, 8


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    simulator, scenario, no_pen = (os.path.abspath(path) for path in sys.argv[1:4])
    folder = tempfile.mkdtemp(prefix='scrivio-orca-')
    session = DesktopSession(folder, window_manager=True, settings_service=True, speech_log_level=5)
    failures = []
    orca = None
    started = time.monotonic()
    try:
        session.start()
        session.environment.pop('QT_LINUX_ACCESSIBILITY_ALWAYS_ON', None)
        # pyatspi finds the accessibility bus through these when it is imported.
        os.environ.update(DISPLAY=session.environment['DISPLAY'],
                          DBUS_SESSION_BUS_ADDRESS=session.environment['DBUS_SESSION_BUS_ADDRESS'])
        global a11y
        a11y = importlib.import_module('accessible')
        speech = SpeechLog(session.speech.log_path)
        orca = start_orca(session, speech)
        t = texts()
        scenario_scans = scans(scenario)[0]
        dictionary = Dictionary()
        try:
            failures += run_checks(session, speech, [simulator, scenario], 'with-pen', pen_checks(t, scenario_scans),
                                   dictionary.remember_in)
        finally:
            dictionary.stop()
        failures += run_checks(session, speech, [simulator, no_pen], 'without-pen', no_pen_checks(t))
    except (ServiceError, ImportError) as error:
        failures.append(f'the desktop session: {error}')
    finally:
        if orca:
            stop(orca)
        session.stop()
        keep_logs(session)
        shutil.rmtree(folder, ignore_errors=True)
    print(f'ran for {time.monotonic() - started:.0f} s')
    if failures:
        print('\nfailed:\n' + '\n'.join('FAIL: ' + failure for failure in failures))
        return 1
    return 0


@functools.lru_cache(maxsize=None)
def texts():
    return catalogs('')['en']


def orca_debug_log(session):
    return os.path.join(session.folder, 'orca-debug.log')


def start_orca(session, speech):
    """Orca with its default settings (HOME is fresh), as a session starts it. It turns
    accessibility on and says that it runs; returns once both have happened."""
    if shutil.which('orca') is None:
        raise ServiceError('missing orca: install orca')
    command = ['orca']
    if os.environ.get('SCRIVIO_E2E_LOGS'):
        command.append('--debug-file=' + orca_debug_log(session))
    position = speech.position()
    log = open(os.path.join(session.folder, 'orca.log'), 'w', encoding='utf-8')
    orca = subprocess.Popen(command, env=session.environment, cwd=session.home, stdout=log,
                            stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
    log.close()
    deadline = time.monotonic() + ORCA_START
    while not (accessibility_enabled(session) and speech.since(position)):
        if orca.poll() is not None:
            raise ServiceError(f'Orca ended with exit code {orca.returncode}: {tail(os.path.join(session.folder, "orca.log"))}')
        if time.monotonic() > deadline:
            stop(orca)
            raise ServiceError(f'Orca did not turn accessibility on and speak within {ORCA_START} s; it said: '
                               f'{speech.transcript(position)}; its output: {tail(os.path.join(session.folder, "orca.log"))}')
        time.sleep(0.2)
    print('Orca runs; it said:', speech.transcript(position, before=0))
    return orca


def accessibility_enabled(session):
    """The accessibility switch on the session bus (org.a11y.Status IsEnabled) that toolkits follow."""
    reply = subprocess.run(['dbus-send', '--session', '--print-reply=literal', '--dest=org.a11y.Bus', '/org/a11y/bus',
                            'org.freedesktop.DBus.Properties.Get', 'string:org.a11y.Status', 'string:IsEnabled'],
                           env=session.environment, capture_output=True, text=True)
    return reply.returncode == 0 and reply.stdout.split()[-1:] == ['true']


def tail(path, size=2000):
    try:
        with open(path, encoding='utf-8', errors='replace') as file:
            return file.read()[-size:]
    except OSError:
        return ''


def keep_logs(session):
    folder = os.environ.get('SCRIVIO_E2E_LOGS')
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    # Orca's output and debug log, the program's output, and speech-dispatcher's log.
    for path in [os.path.join(session.folder, name) for name in os.listdir(session.folder) if name.endswith('.log')] \
            + [session.speech.log_path]:
        shutil.copy(path, folder)
    print(f'logs kept in {folder}')


class Context:
    """What a check works with: the program, the speech log, and where the log stood when the
    program was started."""

    def __init__(self, program, speech, started):
        self.program = program
        self.speech = speech
        self.started = started

    def focus(self, node):
        """Puts the focus on node (through AT-SPI) and waits for Orca to finish what it says
        about that; returns what it said."""
        position = self.speech.position()
        node.queryComponent().grabFocus()
        a11y.wait_for(lambda: a11y.has_state(node, a11y.pyatspi.STATE_FOCUSED), ACTION,
                      f'the focus on {a11y.describe(node)}')
        self.speech.settle()
        return self.speech.orca_said(position)

    def press(self, key):
        """Presses key; returns the speech log's position before it."""
        position = self.speech.position()
        self.program.key(key)
        return position

    def expect(self, position, matches, what, timeout=SPOKEN):
        """Orca's utterance since position that matches; Failure naming what was expected and
        quoting what Orca said instead."""
        event = self.speech.wait_for_orca(matches, timeout, position)
        if not event:
            raise a11y.Failure(f'expected Orca to say {what}; Orca said: {self.speech.transcript(position)}')
        return event


def run_checks(session, speech, command, name, checks, prepare=None):
    """Starts the program in a fresh home (prepared by prepare(home) first, if given) and runs the
    checks one after the other; a failed check is reported, the program goes back to its home
    screen, and the next check goes on."""
    home = os.path.join(session.folder, name)
    os.makedirs(home)
    if prepare:
        prepare(home)
    environment = a11y.home_environment(session.environment, home)
    started = speech.position()
    return a11y.run_program(command, environment, os.path.join(session.folder, f'program-{name}.log'), checks,
                            lambda program: Context(program, speech, started), go_home,
                            not_started='the program did not join the accessibility bus that Orca switched on: ')


def at_home(program):
    p = a11y.pyatspi
    return program.find({p.ROLE_TEXT}, re.compile('.*')) is not None and \
        program.find({p.ROLE_PUSH_BUTTON}, re.compile(re.escape(texts()['text_back']))) is None


def go_home(context):
    """Back to the home screen after a failed check: Escape leaves any screen it opened."""
    for _ in range(4):
        if at_home(context.program):
            return
        context.program.key('Escape')
        try:
            a11y.wait_for(lambda: at_home(context.program), 2, 'the home screen')
        except a11y.Failure:
            pass


# What Orca's words are matched with: a normalized utterance in, true or false out.

def containing(phrase):
    """The phrase, as whole words, anywhere in the utterance."""
    pattern = re.compile(r'(?<!\w)' + re.escape(normalized(phrase)) + r'(?!\w)')
    return lambda text: pattern.search(text) is not None


def exactly(phrase):
    return lambda text: text == normalized(phrase)


def announcing(template, scan):
    """The announcement of a scan by template ("New scan: {text}"): the whole scan, or its first
    words and an ellipsis."""
    before, _, after = template.partition('{text}')
    pattern = re.compile(re.escape(normalized(before)) + r'\s*(.+?)' + re.escape(normalized(after)) + '$'
                         if normalized(after) else re.escape(normalized(before)) + r'\s*(.+)')
    scan = normalized(scan)

    def matches(text):
        found = pattern.search(text)
        if not found:
            return False
        said = found.group(1)
        if said.startswith(scan):
            return True
        shortened = re.split(r'\s*(?:…|\.\.\.)', said, maxsplit=1)
        return len(shortened) == 2 and bool(shortened[0]) and scan.startswith(shortened[0])

    return matches


def key_echo(*keys):
    """Orca's echo of a key it is set to speak (a Tab: "tab")."""
    echoes = {normalized(key) for key in keys}
    return lambda text: text in echoes


def reading_state(t, playing):
    """Orca's words for the Read aloud button's new state: the toggle pressed (checked) or not,
    or its description while reading or paused."""
    state = re.compile(r'(?<!not )\b(pressed|checked)\b' if playing else r'\bnot (pressed|checked)\b')
    described = containing(t['text_reading_playing' if playing else 'text_reading_paused'])
    return lambda text: bool(state.search(text)) or described(text)


def read_aloud_button(program, t):
    p = a11y.pyatspi
    return program.wait({p.ROLE_PUSH_BUTTON, p.ROLE_TOGGLE_BUTTON}, t['text_read_aloud'])


def push_button(program, name, timeout=20):
    return program.wait({a11y.pyatspi.ROLE_PUSH_BUTTON}, name, timeout)


def the_text_area(program):
    return program.wait({a11y.pyatspi.ROLE_TEXT}, re.compile('.*'))


def open_screen(context, opener, title):
    """Focuses opener, presses Space and waits for the screen titled title. Returns the speech
    log's position before Space and what Orca said when the opener got the focus."""
    said_for_opener = context.focus(opener)
    position = context.press('space')
    context.program.wait({a11y.pyatspi.ROLE_LABEL}, title, ACTION)
    return position, said_for_opener


def leave_screen(context, title):
    context.program.key('Escape')
    a11y.wait_for(lambda: not context.program.find({a11y.pyatspi.ROLE_LABEL}, title), ACTION,
                  f'the screen "{title}" to close on Escape')


def screen_name(title, said_for_opener):
    """Orca's words naming a screen that opened: its title, in anything but a repetition of what
    Orca said for the control that opened it."""
    return lambda text: containing(title)(text) and text not in said_for_opener


# The program's reading aloud, followed in the speech log.

def sentences_of(text):
    return re.split(r'(?<=[.!?])\s+', normalized(text))


class Reading:
    """The program's own speech of text, sentence by sentence: where each of its messages
    starts and how far its playback got (by the index marks it reached)."""

    def __init__(self, speech, text):
        self.speech = speech
        self.sentences = sentences_of(text)

    def messages(self, position, until=None):
        return [event for event in self.speech.since(position, until) if event.kind == 'speak' and not event.by_orca]

    def notices(self, message, until=None):
        return [event for event in self.speech.since(0, until) if event.message == message.message
                and event.fd == message.fd and event.kind != 'speak']

    def finished(self, message, until=None):
        """'end' or 'cancelled' when the message's playback is over, None while it is on."""
        return next((event.kind for event in self.notices(message, until) if event.kind in ('end', 'cancelled')),
                    None)

    def playing(self, until=None):
        """The program's message that is queued or playing (at the log position until), or None."""
        return next((message for message in reversed(self.messages(0, until))
                     if not self.finished(message, until)), None)

    def starts(self, message):
        """The sentences of the message, one after the other: (index in the text, offset in the
        message's normalized text)."""
        text = normalized(message.text)
        found = []
        for index, sentence in enumerate(self.sentences):
            if not found:
                at = text.find(sentence)
            else:
                at = found[-1][1] + len(self.sentences[found[-1][0]])
                at += text[at:at + 1] == ' '
                if not text.startswith(sentence, at):
                    break
            if at >= 0:
                found.append((index, at))
        return found

    def first_sentence(self, message):
        starts = self.starts(message)
        return starts[0][0] if starts and starts[0][1] == 0 else None

    def reached(self, message, until=None):
        """The sentence that the message's playback had reached (by its last mark) at the log
        position until: (index, whether the mark stands at that sentence's start), or None."""
        marks = [event for event in self.notices(message, until) if event.kind == 'mark']
        for mark in reversed(marks):
            tag = re.search(r'<mark\s+name\s*=\s*["\']' + re.escape(mark.text) + r'["\']\s*/?>', message.ssml)
            if not tag:
                continue
            before = plain_before(message.ssml, tag.start())
            inside = [(index, at) for index, at in self.starts(message) if at <= before]
            if inside:
                return inside[-1][0], inside[-1][1] == before
        return None

    def quote(self, index):
        return f'sentence {index + 1} "{self.sentences[index]}"' if index is not None else 'no sentence of the text'

    def story(self, position):
        """The program's messages since position, for a failure: where each started, how far it
        got, how it ended."""
        parts = []
        for message in self.messages(position):
            reached = self.reached(message)
            parts.append(f'{message.client} queued from {self.quote(self.first_sentence(message))}, reached '
                         f'{self.quote(reached[0]) if reached else "no mark"}, '
                         f'{self.finished(message) or "still on"}')
        return '; '.join(parts) or 'the program queued no speech'


def plain_before(ssml, end):
    """The offset in the message's normalized text where SSML position end falls."""
    before = plain(ssml[:end])
    length = len(normalized(before))
    return length + 1 if length and before[-1:].isspace() else length


def wait_until(predicate, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    return predicate()


# The checks with the pen: the scans arrive, and the home screen and the screens it opens.

def pen_checks(t, scenario_scans):
    p = a11y.pyatspi
    lines = scenario_scans[0].strip().split('\n')
    early = ''.join(scenario_scans[:-2])
    on_button, in_text_area = scenario_scans[-2:]
    everything = ''.join(scenario_scans)

    def says_the_window_title(c):
        """Orca says the window's title when the program starts"""
        c.expect(c.started, containing(t['title_app_name']), f'the window title "{t["title_app_name"]}"', ACTION)

    def holds(area, text):
        return normalized(text) in normalized(a11y.text_of(area) or '')

    def announce(c, area, scan, where):
        if holds(area, scan):
            raise a11y.Failure(f'the scan {scan.strip()!r} came before the focus was {where}: the scenario\'s waits '
                               f'are too short for this machine (the text area reads {a11y.text_of(area)!r})')
        position = c.speech.position()
        a11y.wait_for(lambda: holds(area, scan), PEN,
                      lambda: f'the scan {scan.strip()!r} in the text area; it reads {a11y.text_of(area)!r}')
        c.expect(position, announcing(t['text_new_scan'], scan),
                 f'"{t["text_new_scan"].replace("{text}", scan.strip())}" when the scan arrived while the focus was '
                 f'{where}', ANNOUNCE)

    def announces_a_scan_on_a_button(c):
        """a scan that arrives while the focus is on a button is announced"""
        area = the_text_area(c.program)
        a11y.wait_for(lambda: holds(area, early), PEN,
                      lambda: f'the first scans in the text area; it reads {a11y.text_of(area)!r}')
        c.focus(push_button(c.program, t['text_copy_text']))
        announce(c, area, on_button, f'on the button "{t["text_copy_text"]}"')

    def announces_a_scan_in_the_text_area(c):
        """a scan that arrives while the focus is in the text area is announced"""
        area = the_text_area(c.program)
        c.focus(area)
        announce(c, area, in_text_area, 'in the text area')

    def speaks_each_control_round_the_home_screen(c):
        """Tab from Settings round the home screen and back: Orca says each control's name"""
        ring = [t[key] for key in ('text_settings', 'text_scan_language', 'text_read_voice', 'text_type_into_apps',
                                   'text_read_each_scan', 'text_scanned_text', 'text_read_aloud',
                                   'text_repeat_last_scan', 'text_copy_text', 'text_speech_speed',
                                   'title_history', 'text_clear_text', 'text_txt', 'text_word', 'text_pdf',
                                   'text_save_as')]
        c.focus(push_button(c.program, t['text_settings']))
        start = c.speech.position()
        last = start
        for _ in ring:
            last = c.press('Tab')
            c.speech.wait_for_orca(lambda text: not key_echo('tab')(text), SPOKEN, last)
            c.speech.settle(quiet=0.4, limit=3)
        said = c.speech.orca_said(start)
        problems = []
        silent = [name for name in ring if not any(containing(name)(text) for text in said)]
        if silent:
            problems.append('Orca never said ' + ', '.join(f'"{name}"' for name in silent))
        if not any(containing(ring[0])(text) for text in c.speech.orca_said(last)):
            problems.append(f'Tab number {len(ring)} did not bring Orca back to "{ring[0]}"')
        if problems:
            raise a11y.Failure('; '.join(problems) + f'; over the {len(ring)} Tabs Orca said: '
                               + c.speech.transcript(start, before=0))

    def reads_the_text_by_caret(c):
        """in the text area Orca says the character, word or line the caret moves to"""
        first, second = lines[0], lines[1]
        word = first.split()[1]
        steps = [  # the key, and what Orca says then (in words, for the failure)
            ('ctrl+Home', first, 'the first line'),
            ('Right', first[1], 'the second character'),
            ('Left', first[0], 'the first character'),
            # Qt's Ctrl+Right puts the caret at the next word's start; from a line's start, Orca 43
            # looks for a word that ends there and says nothing. The next one it says.
            ('ctrl+Right', None, None),
            ('ctrl+Right', word, 'the second word'),
            ('ctrl+Left', word, 'the second word'),
            ('Down', second, 'the second line'),
            ('Up', first, 'the first line'),
            ('End', 'blank', 'the end of the line (Orca says the line break there)'),
            ('Home', first[0], 'the first character'),
        ]
        c.focus(the_text_area(c.program))
        problems = []
        for key, expected, what in steps:
            position = c.press(key)
            if expected is not None:
                try:
                    c.expect(position, exactly(expected), f'{what} "{expected}"')
                except a11y.Failure as failure:
                    problems.append(f'{key}: {failure}')
            c.speech.settle(quiet=0.4, limit=3)
        if problems:
            raise a11y.Failure('\n  '.join([''] + problems))

    def speaks_the_copy_toast(c):
        """Space on Copy text: Orca says the toast"""
        c.focus(push_button(c.program, t['text_copy_text']))
        position = c.press('space')
        c.expect(position, containing(t['hint_copy_success']), f'the toast "{t["hint_copy_success"]}"', ANNOUNCE)

    def names_each_screen(c):
        """Orca says each screen's name when it opens"""
        problems = []

        def visit(opener, title, inside=None):
            try:
                position, said_for_opener = open_screen(c, opener, title)
            except a11y.Failure as failure:
                problems.append(f'Space did not open the screen "{title}": {failure}')
                return
            try:
                c.expect(position, screen_name(title, said_for_opener), f'the screen\'s name "{title}"', ANNOUNCE)
            except a11y.Failure as failure:
                problems.append(f'opening "{title}": {failure}')
            if inside:
                inside()
            c.speech.settle()
            leave_screen(c, title)
            c.speech.settle()

        def settings_screens():
            visit(c.program.wait({p.ROLE_PUSH_BUTTON}, prefixed(t['text_interface_language']), ACTION),
                  t['text_interface_language'])
            visit(push_button(c.program, t['text_about'], ACTION), t['text_about'])

        visit(push_button(c.program, t['text_settings']), t['text_settings'], settings_screens)
        visit(c.program.wait({p.ROLE_PUSH_BUTTON}, prefixed(t['text_scan_language'])), t['text_select_language'])
        if problems:
            raise a11y.Failure('\n  '.join([''] + problems))

    def moves_in_a_language_list(c):
        """the interface language list: the focus starts on the current language, Down says the next, Tab leaves the list"""
        names = list(INTERFACE_LANGUAGES.values())
        current, following = names[0], names[1]
        open_screen(c, push_button(c.program, t['text_settings']), t['text_settings'])
        c.speech.settle()
        row = c.program.wait({p.ROLE_PUSH_BUTTON}, prefixed(t['text_interface_language']), ACTION)
        position, said_for_row = open_screen(c, row, t['text_interface_language'])
        problems = []
        try:
            c.expect(position, lambda text: containing(current)(text) and text not in said_for_row,
                     f'the current language "{current}" as the list opens', ANNOUNCE)
        except a11y.Failure as failure:
            problems.append(f'opening the list: {failure}')
        c.speech.settle()
        try:
            c.expect(c.press('Down'), containing(following), f'the next language "{following}" on Down')
        except a11y.Failure as failure:
            problems.append(f'Down: {failure}')
        c.speech.settle()
        c.press('Up')  # back to the current language, should Down have chosen the next one
        c.speech.settle()
        position = c.press('Tab')
        c.speech.wait_for_orca(lambda text: not key_echo('tab')(text), SPOKEN, position)
        c.speech.settle()
        said = [text for text in c.speech.orca_said(position) if not key_echo('tab')(text)]
        rows = [name for name in names if any(containing(name)(text) for text in said)]
        if rows or not said:
            problems.append('Tab in the list: expected Orca to name a control outside the list (such as '
                            f'"{t["text_back"]}"), not a row of it; Orca said: {c.speech.transcript(position)}')
        if problems:
            raise a11y.Failure('\n  '.join([''] + problems))
        go_home(c)

    def reads_on_after_orca_speaks(c):
        """Read aloud goes on from the interrupted sentence after Orca speaks; Space pauses it and Space again goes on; Orca says the button's state"""
        reading = Reading(c.speech, everything)
        c.focus(read_aloud_button(c.program, t))
        problems = []

        def give_up(what):
            raise a11y.Failure('\n  '.join([''] + problems + [what]))

        def state_said(position, playing, after):
            state = (f'("pressed" or "{t["text_reading_playing"]}")' if playing
                     else f'("not pressed" or "{t["text_reading_paused"]}")')
            try:
                c.expect(position, reading_state(t, playing), f'the Read aloud button\'s new state {state}', ANNOUNCE)
            except a11y.Failure as failure:
                problems.append(f'{after}: {failure}')

        def goes_on_from(position, reached, after):
            """The program's next message since position starts at the sentence reached (or, when
            playback stood just at that sentence's start, at the one before)."""
            sentence, boundary = reached
            message = c.speech.wait(lambda event: event.kind == 'speak' and not event.by_orca, RESUME, position)
            if not message:
                problems.append(f'{after}, the program did not read on: {reading.story(position)}; Orca said: '
                                f'{c.speech.transcript(position)}')
                return
            first = reading.first_sentence(message)
            if first not in ({sentence, sentence - 1} if boundary else {sentence}):
                where = 'from the very start' if first == 0 else f'from {reading.quote(first)}'
                problems.append(f'{after}, the program read on {where} instead of from the sentence it had '
                                f'reached, {reading.quote(sentence)}: {reading.story(position)}')

        def reading_past(position, sentence, timeout=ACTION):
            """The program's message since position that is playing past the start of the text's
            sentence, once there is one."""
            def found():
                message = reading.playing()
                reached = message and message in reading.messages(position) and reading.reached(message)
                return reached and reached[0] >= sentence and message
            return wait_until(found, timeout)

        start = c.press('space')
        first = c.speech.wait(lambda event: event.kind == 'speak' and not event.by_orca, ACTION, start)
        if not first:
            give_up(f'Space on Read aloud: the program queued no speech; Orca said: {c.speech.transcript(start)}')
        if reading.first_sentence(first) != 0:
            problems.append(f'Space on Read aloud began with {reading.quote(reading.first_sentence(first))}, not the '
                            f'start of the text: {normalized(first.text)[:80]!r}')
        state_said(start, True, 'Space on Read aloud')

        # Orca's words about the button may interrupt the reading at once; it gets to the third
        # sentence all the same.
        if not reading_past(start, 2, 30):
            give_up(f'the reading did not get to {reading.quote(2)}: {reading.story(start)}; Orca said: '
                    f'{c.speech.transcript(start)}')

        # Shift, which Orca echoes ("left shift"): its words interrupt the program's speech.
        message = reading.playing()
        interrupted = c.press('shift')
        try:
            echo = f'"{normalized(c.expect(interrupted, key_echo("left shift", "shift"), "its echo of Shift").text)}"'
        except a11y.Failure as failure:
            give_up(f'Shift while reading: {failure}')
        if not message or wait_until(lambda: reading.finished(message), 5) != 'cancelled':
            give_up(f'Orca\'s {echo} did not interrupt the program\'s reading: the program\'s speech must give way '
                    f'to Orca\'s; {reading.story(interrupted)}')
        cancelled = next(index for index, event in enumerate(c.speech.events) if event.kind == 'cancelled'
                         and event.message == message.message and event.fd == message.fd)
        reached = reading.reached(message, cancelled)
        if not reached:
            give_up(f'the program\'s reading reached no index mark before Orca interrupted it: {reading.story(start)}')
        goes_on_from(cancelled, reached, f'after Orca\'s {echo} interrupted it at {reading.quote(reached[0])}')

        # Space while reading pauses (and does not start again from the top); Space again goes
        # on where it paused. The reading first gets past the text's first sentence, so that the
        # two differ: if it did not go on by itself, Space starts it again.
        position = cancelled
        if not reading_past(position, 1, 5):
            for _ in range(2):
                position = c.press('space')
                if reading_past(position, 1):
                    problems.append('(the test pressed Space to have the program read again)')
                    break
                c.speech.settle()
            else:
                give_up(f'Space on Read aloud did not start the reading again: {reading.story(position)}')
        pause = c.press('space')
        state_said(pause, False, 'Space on Read aloud while reading')

        def paused():
            return not reading.playing() and c.speech.position()

        quiet_from = wait_until(paused, 6)
        if quiet_from:
            time.sleep(2)  # and it stays quiet
        from_the_top = any(reading.first_sentence(message) == 0 for message in reading.messages(pause))
        if not quiet_from or reading.messages(quiet_from):
            give_up(f'Space on Read aloud while reading did not pause it'
                    f'{", it started the text from the top" if from_the_top else ""}: {reading.story(pause)}')
        if from_the_top:
            problems.append(f'Space on Read aloud while reading started the text from the top: {reading.story(pause)}')
        stopped = max((reading.reached(message) for message in reading.messages(position) if reading.reached(message)),
                      default=None)
        if not stopped:
            give_up(f'the reading had reached no index mark when Space paused it: {reading.story(position)}')
        goes_on = c.press('space')
        state_said(goes_on, True, 'Space on Read aloud after the pause')
        goes_on_from(goes_on, stopped, f'Space after the pause at {reading.quote(stopped[0])}')
        c.press('space')
        if problems:
            raise a11y.Failure('\n  '.join([''] + problems))

    def hears_a_word_looked_up(c):
        """Ctrl+D on a word: Orca says the word and its definition; the panel's Read aloud says the word, then the definition"""
        c.focus(the_text_area(c.program))
        for key in ('ctrl+Home', 'ctrl+Right'):  # to "maple"
            c.press(key)
            c.speech.settle(quiet=0.4, limit=3)
        problems = []
        position = c.press('ctrl+d')
        try:
            c.expect(position, lambda text: containing('maple')(text) and containing(Dictionary.MAPLE)(text),
                     f'the word and its definition "{Dictionary.MAPLE}" after Ctrl+D', ANNOUNCE)
        except a11y.Failure as failure:
            problems.append(str(failure))
        c.speech.settle()
        try:
            c.expect(c.press('Tab'), containing(t['text_read_aloud']), f'"{t["text_read_aloud"]}" on Tab')
        except a11y.Failure as failure:
            problems.append(f'Tab from the panel\'s text: {failure}')
        c.speech.settle()
        start = c.press('space')

        def program_said(phrase):
            return c.speech.wait(lambda event: event.kind == 'speak' and not event.by_orca
                                 and containing(phrase)(normalized(event.text)), ACTION, start)
        word = program_said('maple')
        definition = program_said(Dictionary.MAPLE)
        if not word or not definition or definition.message == word.message:
            problems.append('Read aloud on the panel: expected the word "maple", then its definition, each said '
                            f'by the program; it said: {c.speech.transcript(start, orca_only=False)}')
        c.press('Escape')
        if problems:
            raise a11y.Failure('\n  '.join([''] + problems))

    return [says_the_window_title, announces_a_scan_on_a_button, announces_a_scan_in_the_text_area,
            speaks_each_control_round_the_home_screen, reads_the_text_by_caret, speaks_the_copy_toast,
            names_each_screen, moves_in_a_language_list, reads_on_after_orca_speaks, hears_a_word_looked_up]


def prefixed(prefix):
    """A name made of prefix, a space and a value."""
    return re.compile(re.escape(prefix) + ' .+')


# Without a pen in reach: the Connect button and the pairing screen.

def no_pen_checks(t):
    def names_the_pairing_screen(c):
        """Connect opens the pairing screen: Orca says its name, its status and its instructions"""
        connect = push_button(c.program, t['text_connect'], PEN)
        position, said_for_opener = open_screen(c, connect, t['text_ble_connect'])
        wanted = [('its name', screen_name(t['text_ble_connect'], said_for_opener), t['text_ble_connect']),
                  ('its status', containing(t['text_scan_scanpan'].rstrip('.…')), t['text_scan_scanpan'])]
        for line in t['text_scan_for_pc'].split('\n'):
            instruction = re.sub(r'^\d+\.\s*', '', line.strip())
            wanted.append(('its instructions', containing(instruction), instruction))

        def missing():
            said = c.speech.orca_said(position)
            return [(what, text) for what, matches, text in wanted if not any(matches(words) for words in said)]

        wait_until(lambda: not missing(), 8)
        absent = missing()
        if absent:
            raise a11y.Failure('while the pairing screen was open Orca did not say '
                               + '; '.join(f'{what} "{text}"' for what, text in absent)
                               + f'; it said: {c.speech.transcript(position)}')

    return [names_the_pairing_screen]


if __name__ == '__main__':
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())
