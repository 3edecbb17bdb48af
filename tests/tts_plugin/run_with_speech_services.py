#!/usr/bin/python3
"""Runs a test program against a private sound server and speech-dispatcher.

usage: run_with_speech_services.py PROGRAM [ARGUMENT...]

Starts, in a throw-away folder that serves as HOME and XDG_RUNTIME_DIR, a PulseAudio server
whose only sink is a null sink (what is played there can be recorded from its monitor, nothing
reaches a sound card) and a speech-dispatcher with the eSpeak NG module that plays there. PROGRAM
runs with SPEECHD_ADDRESS and PULSE_SERVER pointing at them and autospawn of another
speech-dispatcher disabled, so a user's session and its speech are never touched. Everything
started here is stopped again, also when the program fails or this script is interrupted.

PROGRAM also gets SCRIVIO_TTS_TEST_DIR (a scratch folder) and SCRIVIO_TTS_TEST_SPEECHD_CONF (the
speech-dispatcher configuration folder) to start a speech-dispatcher of its own.
"""

import ctypes
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

PACKAGES = 'pulseaudio pulseaudio-utils speech-dispatcher speech-dispatcher-espeak-ng espeak-ng'
MODULE = '/usr/lib/speech-dispatcher-modules/sd_espeak-ng'

PULSE_CONFIG = """load-module module-null-sink sink_name=scrivio_null
set-default-sink scrivio_null
load-module module-native-protocol-unix auth-anonymous=1 socket={socket}
"""

SPEECHD_CONFIG = """LogLevel 3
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


def die_with_parent():
    """Children get SIGTERM when this script dies, even by SIGKILL (a test timeout)."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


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


def pulse_answers(environment):
    return subprocess.call(['pactl', 'info'], env=environment,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) == 0


def print_tail(title, path, lines=40):
    if not os.path.exists(path):
        return
    with open(path, encoding='utf-8', errors='replace') as log:
        tail = log.readlines()[-lines:]
    print(f'--- {title} ---', file=sys.stderr)
    sys.stderr.writelines(tail)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    missing = [tool for tool in ('pulseaudio', 'pactl', 'parec', 'speech-dispatcher') if shutil.which(tool) is None]
    if not os.path.exists(MODULE):
        missing.append(MODULE)
    if missing:
        print(f'missing {", ".join(missing)}: install {PACKAGES}', file=sys.stderr)
        return 1

    folder = tempfile.mkdtemp(prefix='scrivio-tts-')
    pulse = speechd = None
    status = 1
    try:
        runtime = os.path.join(folder, 'run')
        home = os.path.join(folder, 'home')
        config = os.path.join(folder, 'speechd')
        logs = os.path.join(folder, 'logs')
        for path in (runtime, home, os.path.join(config, 'modules'), logs):
            os.makedirs(path, mode=0o700, exist_ok=True)

        environment = {key: value for key, value in os.environ.items()
                       if not key.startswith(('PULSE_', 'SPEECHD_', 'XDG_', 'DBUS_SESSION'))}
        environment.pop('DISPLAY', None)
        pulse_socket = os.path.join(runtime, 'pulse', 'native')
        speechd_socket = os.path.join(runtime, 'speechd.sock')
        environment.update(
            HOME=home,
            XDG_RUNTIME_DIR=runtime,
            XDG_CONFIG_HOME=os.path.join(home, '.config'),
            XDG_DATA_HOME=os.path.join(home, '.local', 'share'),
            XDG_CACHE_HOME=os.path.join(home, '.cache'),
            XDG_STATE_HOME=os.path.join(home, '.local', 'state'),
            PULSE_SERVER='unix:' + pulse_socket,
            SPEECHD_ADDRESS='unix_socket:' + speechd_socket,
            SPEECHD_CMD='/bin/false',  # no autospawn: a missing server is an error here
            SCRIVIO_TTS_TEST_DIR=folder,
            SCRIVIO_TTS_TEST_SPEECHD_CONF=config,
        )

        pulse_config = os.path.join(folder, 'pulse.pa')
        with open(pulse_config, 'w', encoding='utf-8') as file:
            file.write(PULSE_CONFIG.format(socket=pulse_socket))
        os.makedirs(os.path.dirname(pulse_socket), mode=0o700, exist_ok=True)
        # As root PulseAudio warns and goes on; --system=false keeps it a per-user server.
        pulse = subprocess.Popen(
            ['pulseaudio', '--daemonize=no', '--system=false', '--exit-idle-time=-1', '--use-pid-file=false',
             '--disable-shm=true', '--realtime=false', '--high-priority=false', '-n', '-F', pulse_config,
             '--log-target=file:' + os.path.join(logs, 'pulse.log')],
            env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        if not wait_until(lambda: pulse_answers(environment), 15, pulse):
            print('PulseAudio did not start', file=sys.stderr)
            print_tail('PulseAudio log', os.path.join(logs, 'pulse.log'))
            return 1

        with open(os.path.join(config, 'speechd.conf'), 'w', encoding='utf-8') as file:
            file.write(SPEECHD_CONFIG)
        with open(os.path.join(config, 'modules', 'espeak-ng.conf'), 'w', encoding='utf-8') as file:
            file.write(ESPEAK_CONFIG)
        speechd = subprocess.Popen(
            ['speech-dispatcher', '--run-single', '--timeout', '0', '--config-dir', config,
             '--socket-path', speechd_socket, '--pid-file', os.path.join(folder, 'speechd.pid'),
             '--log-dir', logs],
            env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        if not wait_until(lambda: accepts(speechd_socket), 15, speechd):
            print('speech-dispatcher did not start', file=sys.stderr)
            print_tail('speech-dispatcher log', os.path.join(logs, 'speech-dispatcher.log'))
            return 1

        status = subprocess.call(sys.argv[1:], env=environment, preexec_fn=die_with_parent)
        if status != 0:
            print_tail('speech-dispatcher log', os.path.join(logs, 'speech-dispatcher.log'))
            print_tail('eSpeak NG module log', os.path.join(logs, 'espeak-ng.log'))
        return status
    finally:
        stop(speechd)
        stop(pulse)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == '__main__':
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())
