#!/usr/bin/python3
"""Runs a test program against a mock BlueZ on a private D-Bus system bus.

usage: run_with_bluez_mock.py PROGRAM [ARGUMENT...]

Starts a dbus-daemon of its own and python-dbusmock's bluez5 template on it, then runs PROGRAM
with DBUS_SYSTEM_BUS_ADDRESS pointing at that bus and QtBluetooth told to use BlueZ's D-Bus API.
The machine's own system bus and Bluetooth are never touched. Everything started here is
stopped again, also when the program fails or this script is interrupted. Exits with the
program's status, or 77 (skipped) when dbus-daemon or python-dbusmock is missing.
"""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIPPED = 77

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
"""


def die_with_parent():
    """Children get SIGTERM when this script dies, even by SIGKILL (a test timeout)."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def stop(process):
    if process is None or process.poll() is not None:
        return
    # The mock may have been left stopped by a test that stalls it on purpose.
    process.send_signal(signal.SIGCONT)
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def wait_for_name(address, name, timeout):
    import dbus  # pylint: disable=import-outside-toplevel
    bus = dbus.bus.BusConnection(address)
    try:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if bus.name_has_owner(name):
                return True
            time.sleep(0.02)
        return False
    finally:
        bus.close()


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    if shutil.which('dbus-daemon') is None:
        print('SKIP: dbus-daemon is not installed', file=sys.stderr)
        return SKIPPED
    try:
        import dbus  # noqa: F401 pylint: disable=import-outside-toplevel,unused-import
        import dbusmock  # noqa: F401 pylint: disable=import-outside-toplevel,unused-import
    except ImportError as error:
        print(f'SKIP: {error} (install python3-dbus and python3-dbusmock)', file=sys.stderr)
        return SKIPPED

    folder = tempfile.mkdtemp(prefix='scrivio-bluez-mock-')
    bus = mock = None
    mock_log = os.path.join(folder, 'mock.log')
    try:
        config = os.path.join(folder, 'bus.conf')
        with open(config, 'w', encoding='utf-8') as file:
            file.write(BUS_CONFIG.format(folder=folder))
        bus = subprocess.Popen(['dbus-daemon', '--nofork', '--print-address=1', '--config-file=' + config],
                               stdout=subprocess.PIPE, text=True, preexec_fn=die_with_parent)
        address = bus.stdout.readline().strip()
        if not address:
            print('dbus-daemon did not start', file=sys.stderr)
            return 1

        environment = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=address)
        mock = subprocess.Popen(['/usr/bin/python3', '-m', 'dbusmock', '--system', '--template', 'bluez5',
                                 '--logfile', mock_log],
                                env=environment, stdout=subprocess.DEVNULL, preexec_fn=die_with_parent)
        if not wait_for_name(address, 'org.bluez', timeout=20):
            print('the BlueZ mock did not appear on the bus', file=sys.stderr)
            return 1

        environment['BLUETOOTH_FORCE_DBUS_LE_VERSION'] = '5.66'
        status = subprocess.call(sys.argv[1:], env=environment, preexec_fn=die_with_parent)
        if status != 0 and os.path.exists(mock_log):
            with open(mock_log, encoding='utf-8', errors='replace') as log:
                tail = log.readlines()[-60:]
            print('--- last calls the BlueZ mock saw ---', file=sys.stderr)
            sys.stderr.writelines(tail)
        return status
    finally:
        stop(mock)
        stop(bus)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == '__main__':
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())
