"""A private desktop for driving a program through its accessibility tree: an X server, a
session bus, the accessibility bus with its registry, and the speech services of the speech
tests. Nothing of the machine's own session is used or touched; stop() ends every process
started here."""

import os
import select
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import speech_services  # noqa: E402
from speech_services import ServiceError, die_with_parent, stop  # noqa: E402

BUS_LAUNCHER = '/usr/libexec/at-spi-bus-launcher'
REGISTRY = '/usr/libexec/at-spi2-registryd'
DCONF_SERVICE = '/usr/libexec/dconf-service'
PACKAGES = 'xvfb dbus at-spi2-core python3-pyatspi xdotool xclip'
# SCRIVIO_E2E_SCREEN runs the session on another screen size, a laptop's for one (1024x600x24).
SCREEN = os.environ.get('SCRIVIO_E2E_SCREEN', '1600x900x24')

# A session bus that starts no services of its own: everything on it is started here.
SESSION_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def read_line(stream, timeout, what):
    """The first line a starting process writes, or ServiceError after timeout seconds."""
    deadline = time.monotonic() + timeout
    line = b''
    while not line.endswith(b'\n'):
        ready, _, _ = select.select([stream], [], [], max(0, deadline - time.monotonic()))
        chunk = os.read(stream.fileno(), 4096) if ready else b''
        if not chunk:
            raise ServiceError(f'{what} did not start within {timeout} s')
        line += chunk
    return line.decode().strip()


class DesktopSession:
    """Starts the services in folder, a scratch folder that also holds HOME.

    As a user's desktop has them, on request: window_manager starts Openbox (it gives the
    keyboard focus to the window that opens or is raised); settings_service starts dconf's
    service on the session bus, so that GSettings keeps what programs write (the
    accessibility switch a screen reader turns on among them) in HOME's dconf database.
    speech_log_level is speech-dispatcher's LogLevel."""

    def __init__(self, folder, window_manager=False, settings_service=False, speech_log_level=3):
        self.folder = folder
        self.window_manager = window_manager
        self.settings_service = settings_service
        self.home = os.path.join(folder, 'home')
        runtime = os.path.join(folder, 'run')
        for path in (self.home, runtime):
            os.makedirs(path, mode=0o700, exist_ok=True)
        base = dict(
            speech_services.clean_environment(os.environ),
            HOME=self.home,
            XDG_RUNTIME_DIR=runtime,
            XDG_CONFIG_HOME=os.path.join(self.home, '.config'),
            XDG_DATA_HOME=os.path.join(self.home, '.local', 'share'),
            XDG_CACHE_HOME=os.path.join(self.home, '.cache'),
            XDG_STATE_HOME=os.path.join(self.home, '.local', 'state'),
        )
        for name in ('QT_QPA_PLATFORM', 'AT_SPI_BUS_ADDRESS', 'SESSION_MANAGER'):
            base.pop(name, None)
        self.speech = speech_services.SpeechServices(os.path.join(folder, 'speech'), base,
                                                     log_level=speech_log_level)
        self.processes = []

    @property
    def environment(self):
        return self.speech.environment

    def start(self):
        missing = [tool for tool in ('Xvfb', 'dbus-daemon', 'dbus-send', 'xdotool', 'xclip')
                   if shutil.which(tool) is None]
        missing += [path for path in (BUS_LAUNCHER, REGISTRY) if not os.path.exists(path)]
        if missing:
            raise ServiceError(f'missing {", ".join(missing)}: install {PACKAGES}')
        if self.window_manager and (shutil.which('openbox') is None or shutil.which('xprop') is None):
            raise ServiceError('missing openbox or xprop: install openbox x11-utils')
        if self.settings_service and not os.path.exists(DCONF_SERVICE):
            raise ServiceError(f'missing {DCONF_SERVICE}: install dconf-service dconf-gsettings-backend')
        self._start_x_server()
        if self.window_manager:
            self._start_window_manager()
        self._start_session_bus()
        if self.settings_service:
            self._start_settings_service()
        self._start_accessibility_bus()
        self.speech.start()

    def _start(self, command, **options):
        process = subprocess.Popen(command, env=self.environment, preexec_fn=die_with_parent, **options)
        self.processes.append(process)
        return process

    def _start_x_server(self):
        # Xvfb picks a free display itself and writes its number once it accepts clients.
        read_end, write_end = os.pipe()
        with os.fdopen(read_end, 'rb', buffering=0) as numbers:
            try:
                self._start(['Xvfb', '-displayfd', str(write_end), '-screen', '0', SCREEN, '-nolisten', 'tcp'],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            finally:
                os.close(write_end)
            self.environment['DISPLAY'] = ':' + read_line(numbers, 30, 'Xvfb')

    def _start_window_manager(self):
        # Openbox names itself on the root window once it manages the screen.
        manager = self._start(['openbox', '--sm-disable'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not speech_services.wait_until(self._window_manager_runs, 30, manager):
            raise ServiceError('Openbox did not start')

    def _window_manager_runs(self):
        reply = subprocess.run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'], env=self.environment,
                               capture_output=True, text=True)
        return reply.returncode == 0 and 'window id #' in reply.stdout

    def _start_settings_service(self):
        service = self._start([DCONF_SERVICE], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not speech_services.wait_until(self._settings_service_answers, 30, service):
            raise ServiceError('dconf-service did not start')

    def _settings_service_answers(self):
        reply = subprocess.run(['dbus-send', '--session', '--print-reply=literal', '--dest=org.freedesktop.DBus',
                                '/org/freedesktop/DBus', 'org.freedesktop.DBus.NameHasOwner', 'string:ca.desrt.dconf'],
                               env=self.environment, capture_output=True, text=True)
        return reply.stdout.split() == ['boolean', 'true']

    def _start_session_bus(self):
        config = os.path.join(self.folder, 'session-bus.conf')
        with open(config, 'w', encoding='utf-8') as file:
            file.write(SESSION_BUS_CONFIG.format(folder=self.folder))
        bus = self._start(['dbus-daemon', '--config-file=' + config, '--nofork', '--print-address'],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.environment['DBUS_SESSION_BUS_ADDRESS'] = read_line(bus.stdout, 30, 'the session bus')

    def _start_accessibility_bus(self):
        launcher = self._start([BUS_LAUNCHER, '--launch-immediately'],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not speech_services.wait_until(self._accessibility_bus_address, 30, launcher):
            raise ServiceError('the accessibility bus did not start')
        address = self._accessibility_bus_address()
        registry = self._start([REGISTRY], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not speech_services.wait_until(lambda: self._registry_answers(address), 30, registry):
            raise ServiceError('the accessibility registry did not start')

    def _accessibility_bus_address(self):
        reply = subprocess.run(['dbus-send', '--session', '--print-reply=literal', '--dest=org.a11y.Bus',
                                '/org/a11y/bus', 'org.a11y.Bus.GetAddress'],
                               env=self.environment, capture_output=True, text=True)
        return reply.stdout.strip() if reply.returncode == 0 else None

    def _registry_answers(self, address):
        reply = subprocess.run(['dbus-send', '--bus=' + address, '--print-reply=literal', '--dest=org.freedesktop.DBus',
                                '/org/freedesktop/DBus', 'org.freedesktop.DBus.NameHasOwner',
                                'string:org.a11y.atspi.Registry'],
                               env=self.environment, capture_output=True, text=True)
        return reply.stdout.split() == ['boolean', 'true']

    def stop(self):
        self.speech.stop()
        for process in reversed(self.processes):
            stop(process)
        self.processes.clear()
