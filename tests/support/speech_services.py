"""A private sound server and speech-dispatcher for tests, and the process helpers they use.

SpeechServices starts, in a scratch folder, a PulseAudio server whose only sink is a null sink
(what is played there can be recorded from its monitor, nothing reaches a sound card) and a
speech-dispatcher with the eSpeak NG module that plays there. Programs started with its
environment speak to them only: autospawn of another speech-dispatcher is disabled, so a user's
session and its speech are never touched. Everything started is stopped again by stop(), also
when the test fails.
"""

import ctypes
import os
import resource
import shutil
import signal
import socket
import subprocess
import sys
import time

PACKAGES = 'pulseaudio pulseaudio-utils speech-dispatcher speech-dispatcher-espeak-ng espeak-ng'
MODULE = '/usr/lib/speech-dispatcher-modules/sd_espeak-ng'

PULSE_CONFIG = """load-module module-null-sink sink_name=scrivio_null
set-default-sink scrivio_null
load-module module-native-protocol-unix auth-anonymous=1 socket={socket}
"""

SPEECHD_CONFIG = """LogLevel {log_level}
AudioOutputMethod "pulse"
AudioPulseDevice "scrivio_null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "en-US"
DefaultVolume 100
"""

ESPEAK_CONFIG = """EspeakIndexing 1
EspeakNormalRate 170
"""


class ServiceError(Exception):
    """A service that is missing or did not start; the message says which and why."""


def die_with_parent():
    """Children get SIGTERM when the test dies, even by SIGKILL (a test timeout)."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def enable_core_dumps():
    """A crash leaves a core file (where the kernel's core_pattern puts it) for its backtrace."""
    resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))


def describe_exit(program, status):
    """How a program ended, in words: its exit status, or the signal that ended it."""
    name = os.path.basename(program)
    if status < 0:
        try:
            signame = signal.Signals(-status).name
        except ValueError:
            signame = 'unknown signal'
        return f'{name} was ended by signal {-status} ({signame})'
    return f'{name} exited with status {status}'


def core_pattern():
    try:
        with open('/proc/sys/kernel/core_pattern', encoding='utf-8') as file:
            return file.read().strip()
    except OSError:
        return ''


def print_core_backtrace(program, folder):
    """Prints the backtrace of every thread from the core a crashed program left in folder."""
    cores = sorted(entry for entry in os.listdir(folder) if entry == 'core' or entry.startswith('core.'))
    if not cores:
        print(f'no core file in {folder} (core_pattern: {core_pattern() or "unknown"})', file=sys.stderr)
        return
    if shutil.which('gdb') is None:
        print(f'core file {cores[0]} kept, but gdb is missing for its backtrace', file=sys.stderr)
        return
    try:
        result = subprocess.run(
            ['gdb', '--batch', '--nx', '-ex', 'set pagination off', '-ex', 'thread apply all bt', program,
             os.path.join(folder, cores[0])],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors='replace', timeout=120, check=False)
    except subprocess.TimeoutExpired:
        print(f'gdb took more than two minutes over the core file {cores[0]}', file=sys.stderr)
        return
    print('--- backtrace of the core ---', file=sys.stderr)
    sys.stderr.write(result.stdout[-60000:])


def run_test_program(argv, environment, folder):
    """Runs a test program in folder (its core goes there) and says how it ended when it failed."""
    def prepare():
        die_with_parent()
        enable_core_dumps()

    status = subprocess.call(argv, env=environment, cwd=folder, preexec_fn=prepare)
    if status != 0:
        print(describe_exit(argv[0], status), file=sys.stderr)
        if status < 0:
            print_core_backtrace(argv[0], folder)
    return status


def stop(process):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def wait_until(predicate, timeout, process):
    """Polls predicate until it holds; False when the timeout passes or process ends first."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            return False
        if predicate():
            return True
        time.sleep(0.05)
    return False


def accepts(path):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        try:
            probe.connect(path)
            return True
        except OSError:
            return False


def print_tail(title, path, lines=40):
    if not os.path.exists(path):
        return
    with open(path, encoding='utf-8', errors='replace') as log:
        tail = log.readlines()[-lines:]
    print(f'--- {title} ---', file=sys.stderr)
    sys.stderr.writelines(tail)


def clean_environment(environment):
    """The environment without anything that points at the user's session and its servers."""
    clean = {key: value for key, value in environment.items()
             if not key.startswith(('PULSE_', 'SPEECHD_', 'XDG_', 'DBUS_SESSION'))}
    clean.pop('DISPLAY', None)
    return clean


def missing_tools():
    missing = [tool for tool in ('pulseaudio', 'pactl', 'parec', 'speech-dispatcher') if shutil.which(tool) is None]
    if not os.path.exists(MODULE):
        missing.append(MODULE)
    return missing


class SpeechServices:
    """PulseAudio with a null sink and speech-dispatcher, private to folder.

    base is the environment the servers run in; it must name HOME and XDG_RUNTIME_DIR (the
    sockets go there). After start(), environment is base plus what a client needs to reach
    the two servers and nothing else; config is speech-dispatcher's configuration folder.
    log_level is speech-dispatcher's LogLevel: at 5 its log (log_path) holds each client's name,
    every message a client queues with its priority, every cancel, and the server's notices
    about each message (begin, end, cancelled, index marks reached).
    """

    def __init__(self, folder, base, log_level=3):
        self.folder = folder
        self.log_level = log_level
        self.config = os.path.join(folder, 'speechd')
        self.logs = os.path.join(folder, 'logs')
        runtime = base['XDG_RUNTIME_DIR']
        self.pulse_socket = os.path.join(runtime, 'pulse', 'native')
        self.speechd_socket = os.path.join(runtime, 'speechd.sock')
        self.environment = dict(
            base,
            PULSE_SERVER='unix:' + self.pulse_socket,
            SPEECHD_ADDRESS='unix_socket:' + self.speechd_socket,
            SPEECHD_CMD='/bin/false',  # no autospawn: a missing server is an error here
        )
        self.pulse = self.speechd = None

    def start(self):
        missing = missing_tools()
        if missing:
            raise ServiceError(f'missing {", ".join(missing)}: install {PACKAGES}')
        for path in (os.path.join(self.config, 'modules'), self.logs, os.path.dirname(self.pulse_socket)):
            os.makedirs(path, mode=0o700, exist_ok=True)

        pulse_config = os.path.join(self.folder, 'pulse.pa')
        with open(pulse_config, 'w', encoding='utf-8') as file:
            file.write(PULSE_CONFIG.format(socket=self.pulse_socket))
        # As root PulseAudio warns and goes on; --system=false keeps it a per-user server.
        self.pulse = subprocess.Popen(
            ['pulseaudio', '--daemonize=no', '--system=false', '--exit-idle-time=-1', '--use-pid-file=false',
             '--disable-shm=true', '--realtime=false', '--high-priority=false', '-n', '-F', pulse_config,
             '--log-target=file:' + os.path.join(self.logs, 'pulse.log')],
            env=self.environment, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        if not wait_until(self._pulse_answers, 15, self.pulse):
            print_tail('PulseAudio log', os.path.join(self.logs, 'pulse.log'))
            raise ServiceError('PulseAudio did not start')

        with open(os.path.join(self.config, 'speechd.conf'), 'w', encoding='utf-8') as file:
            file.write(SPEECHD_CONFIG.format(log_level=self.log_level))
        with open(os.path.join(self.config, 'modules', 'espeak-ng.conf'), 'w', encoding='utf-8') as file:
            file.write(ESPEAK_CONFIG)
        self.speechd = subprocess.Popen(
            ['speech-dispatcher', '--run-single', '--timeout', '0', '--config-dir', self.config,
             '--socket-path', self.speechd_socket, '--pid-file', os.path.join(self.folder, 'speechd.pid'),
             '--log-dir', self.logs],
            env=self.environment, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        if not wait_until(lambda: accepts(self.speechd_socket), 15, self.speechd):
            self.print_logs()
            raise ServiceError('speech-dispatcher did not start')

    @property
    def log_path(self):
        """speech-dispatcher's own log."""
        return os.path.join(self.logs, 'speech-dispatcher.log')

    def _pulse_answers(self):
        return subprocess.call(['pactl', 'info'], env=self.environment,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) == 0

    def print_logs(self):
        print_tail('PulseAudio log', os.path.join(self.logs, 'pulse.log'))
        print_tail('speech-dispatcher log', self.log_path)
        print_tail('eSpeak NG module log', os.path.join(self.logs, 'espeak-ng.log'))

    def stop(self):
        stop(self.speechd)
        stop(self.pulse)
