#!/usr/bin/python3
"""Runs a test program against a private sound server and speech-dispatcher.

usage: run_with_speech_services.py PROGRAM [ARGUMENT...]

Starts, in a throw-away folder that serves as HOME and XDG_RUNTIME_DIR, a PulseAudio server
whose only sink is a null sink (what is played there can be recorded from its monitor, nothing
reaches a sound card) and a speech-dispatcher with the eSpeak NG module that plays there. PROGRAM
runs with SPEECHD_ADDRESS and PULSE_SERVER pointing at them and autospawn of another
speech-dispatcher disabled, so a user's session and its speech are never touched. Everything
started here is stopped again, also when the program fails or this script is interrupted.

When PROGRAM fails, this says how it ended (its exit status, or the signal that ended it, with
the backtrace of every thread from its core when it left one) and shows the services' logs.

PROGRAM also gets SCRIVIO_TTS_TEST_DIR (a scratch folder) and SCRIVIO_TTS_TEST_SPEECHD_CONF (the
speech-dispatcher configuration folder) to start a speech-dispatcher of its own.
"""

import os
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import speech_services  # noqa: E402


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2

    folder = tempfile.mkdtemp(prefix='scrivio-tts-')
    services = None
    try:
        runtime = os.path.join(folder, 'run')
        home = os.path.join(folder, 'home')
        for path in (runtime, home):
            os.makedirs(path, mode=0o700, exist_ok=True)
        environment = dict(
            speech_services.clean_environment(os.environ),
            HOME=home,
            XDG_RUNTIME_DIR=runtime,
            XDG_CONFIG_HOME=os.path.join(home, '.config'),
            XDG_DATA_HOME=os.path.join(home, '.local', 'share'),
            XDG_CACHE_HOME=os.path.join(home, '.cache'),
            XDG_STATE_HOME=os.path.join(home, '.local', 'state'),
            SCRIVIO_TTS_TEST_DIR=folder,
        )
        services = speech_services.SpeechServices(folder, environment)
        services.environment['SCRIVIO_TTS_TEST_SPEECHD_CONF'] = services.config
        try:
            services.start()
        except speech_services.ServiceError as error:
            print(error, file=sys.stderr)
            return 1

        program_folder = os.path.join(folder, 'program')
        os.makedirs(program_folder)
        status = speech_services.run_test_program(
            [os.path.abspath(sys.argv[1])] + sys.argv[2:], services.environment, program_folder)
        if status != 0:
            services.print_logs()
        # A signal's status as the shell gives it (128 + the signal), which CTest shows as it is.
        return 128 - status if status < 0 else status
    finally:
        if services:
            services.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == '__main__':
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())
