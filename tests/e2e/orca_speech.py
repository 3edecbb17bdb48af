"""What the speech-dispatcher of a desktop session was asked to say, and by whom, read from its
own log (LogLevel 5) while it is written.

Each client names itself when it connects ("SET SELF CLIENT_NAME user:application:component");
what it then sends arrives on its connection's file descriptor, which every line of the log
names. The log thus tells, per client: each message queued (its text, as SSML or plain, and
its priority), the commands CANCEL, STOP, PAUSE and RESUME, and, where the client asked for
them, the server's notices about its messages: begin, end, cancelled (also when a message of
a higher priority, such as a screen reader's, interrupted it), and each index mark reached
in playback.
"""

import html
import re
import time
from dataclasses import dataclass

ORCA = 'Orca'

# A log record: "[Sat Jan  2 09:26:36 2027 : 81388] speechd: ...", perhaps over several lines.
_RECORD = re.compile(r'^\[\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4} : \d+\] speechd:[ \t]*', re.M)
_DATA = re.compile(r'(\d+):DATA:\|(.*)', re.S)
_CLIENT_NAME = re.compile(r'SET SELF CLIENT_NAME "?([^"\r\n]*)', re.I)
_QUEUED = re.compile(r'Queueing message \|(.*)\| with priority (\d)\s*$', re.S)
_MESSAGE_ID = re.compile(r'(\d+):REPLY:\|225-(\d+)')
_NOTICE = re.compile(r'(\d+):REPLY:\|70([0-5])-(\d+)')
_MARK_REACHED = re.compile(r'INDEX MARK: (\S+)\s*$')
_NOTICES = {'0': 'mark', '1': 'begin', '2': 'end', '3': 'cancelled', '4': 'paused', '5': 'resumed'}
# speech-dispatcher's priorities, by the number the log gives.
PRIORITIES = {1: 'important', 2: 'message', 3: 'text', 4: 'notification', 5: 'progress'}


def plain(ssml):
    """The words of an SSML text (or of a plain one): tags dropped, entities resolved."""
    return html.unescape(re.sub(r'<[^>]*>', '', ssml))


def normalized(text):
    return ' '.join(text.split())


@dataclass
class Event:
    """kind: 'speak' (a message queued: text, ssml, priority, message), 'cancel', 'stop', 'pause'
    or 'resume' (a command of the client), or a notice about its message: 'begin', 'end',
    'cancelled', 'paused', 'resumed', 'mark' (text is the mark's name)."""
    kind: str
    client: str
    text: str = ''
    ssml: str = ''
    priority: int = 0
    message: int = None
    fd: str = ''

    @property
    def by_orca(self):
        return self.client.split(':')[1:2] == [ORCA]

    def __str__(self):
        who = 'Orca' if self.by_orca else self.client
        if self.kind == 'speak':
            priority = '' if self.by_orca else f' ({PRIORITIES.get(self.priority, self.priority)} priority)'
            return f'{who}{priority}: {normalized(self.text)!r}'
        return f'{who}: [{self.kind}{" " + self.text if self.text else ""}]'


class SpeechLog:
    """The events of speech-dispatcher's log at path, read on as it grows."""

    def __init__(self, path):
        self.path = path
        self.events = []
        self._offset = 0
        self._buffer = ''
        self._last_done = False  # whether the buffer's last record, which may grow, was taken
        self._clients = {}  # by file descriptor
        self._command_fd = None  # the connection whose SPEAK or CHAR the next queued message is
        self._mark = None  # the mark last reached in playback, before its notice

    def update(self):
        try:
            with open(self.path, 'rb') as log:
                log.seek(self._offset)
                data = log.read()
        except FileNotFoundError:
            return self.events
        # Whole lines only: a line still being written is read with the next update.
        data = data[:data.rfind(b'\n') + 1]
        self._offset += len(data)
        self._buffer += data.decode('utf-8', errors='replace')
        records = list(_RECORD.finditer(self._buffer))
        if not records:
            return self.events
        for record, following in zip(records, records[1:]):
            if record is records[0] and self._last_done:
                continue
            self._take(self._buffer[record.end():following.start()])
        if len(records) > 1:
            self._last_done = False
        self._buffer = self._buffer[records[-1].start():]
        # The last record may get more lines; it is taken as soon as it reads complete.
        if not self._last_done:
            self._last_done = self._take(self._buffer[records[-1].end() - records[-1].start():])
        return self.events

    def _take(self, body):
        """Turns one record into events; False when it is not complete yet."""
        data = _DATA.match(body)
        if data:
            fd, command = data.group(1), data.group(2)
            name = _CLIENT_NAME.match(command)
            if name:
                self._clients[fd] = name.group(1).strip()
            word = command.split(None, 1)[0].upper() if command.strip() else ''
            if word in ('SPEAK', 'CHAR', 'KEY', 'SOUND_ICON'):
                self._command_fd = fd
            elif word in ('CANCEL', 'STOP', 'PAUSE', 'RESUME'):
                self.events.append(Event(word.lower(), self._client(fd), fd=fd))
            return True
        if body.startswith('Queueing message'):
            queued = _QUEUED.match(body)
            if not queued:
                return False  # its text goes on over more lines
            fd = self._command_fd
            self.events.append(Event('speak', self._client(fd), plain(queued.group(1)), queued.group(1),
                                     int(queued.group(2)), fd=fd))
            return True
        message = _MESSAGE_ID.match(body)
        if message:
            fd, number = message.group(1), int(message.group(2))
            waiting = next((event for event in reversed(self.events) if event.kind == 'speak' and event.fd == fd
                            and event.message is None), None)
            if waiting:
                waiting.message = number
            return True
        notice = _NOTICE.match(body)
        if notice:
            fd, kind, number = notice.group(1), _NOTICES[notice.group(2)], int(notice.group(3))
            if kind != 'mark':
                self.events.append(Event(kind, self._client(fd), message=number, fd=fd))
            elif self._mark is not None:
                self.events.append(Event(kind, self._client(fd), self._mark, message=number, fd=fd))
                self._mark = None
            return True
        reached = _MARK_REACHED.match(body)
        if reached:
            name = reached.group(1)
            # speech-dispatcher's own marks (__spd_begin, ...) are notices of their own.
            self._mark = None if name.startswith('__spd_') else name
        return True

    def _client(self, fd):
        return self._clients.get(fd, f'unknown:fd{fd}:unknown')

    # Reading what was said.

    def position(self):
        """Where the log is now: events after it are what happens from now on."""
        return len(self.update())

    def since(self, position, until=None):
        return self.update()[position:until]

    def orca_said(self, position, until=None):
        """Orca's utterances since position, in order, each whitespace-normalized."""
        return [normalized(event.text) for event in self.since(position, until)
                if event.by_orca and event.kind == 'speak']

    def wait(self, predicate, timeout, position):
        """The first event since position for which predicate holds, polled until timeout
        seconds have passed; None then."""
        deadline = time.monotonic() + timeout
        while True:
            for event in self.since(position):
                if predicate(event):
                    return event
            if time.monotonic() > deadline:
                return None
            time.sleep(0.05)

    def wait_for_orca(self, matches, timeout, position):
        """Orca's first utterance since position whose normalized text matches (a function of
        the text), or None after timeout seconds."""
        return self.wait(lambda event: event.by_orca and event.kind == 'speak' and matches(normalized(event.text)),
                         timeout, position)

    def settle(self, quiet=0.6, limit=5):
        """Waits until Orca has queued nothing for quiet seconds (limit seconds at most), so
        that what it says about what came before is not taken for what follows."""
        deadline = time.monotonic() + limit
        count = self.position()
        calm_since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = self.position()
            if any(event.by_orca for event in self.events[count:now]):
                calm_since = time.monotonic()
            count = now
            if time.monotonic() - calm_since >= quiet:
                return

    def transcript(self, position, until=None, before=3, orca_only=True):
        """What was said since position (and the few utterances before it), for a failure."""
        self.update()
        end = len(self.events) if until is None else until
        spoken = [index for index, event in enumerate(self.events[:end]) if event.kind == 'speak'
                  and (event.by_orca or not orca_only)]
        earlier = [index for index in spoken if index < position][-before:]
        later = [index for index in spoken if index >= position]
        parts = [str(self.events[index]) for index in earlier] + ['>>'] + [str(self.events[index]) for index in later]
        if not later:
            parts.append('(nothing)')
        return ' | '.join(parts)
