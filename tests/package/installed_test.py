"""The installed program, unpacked from the Debian package into a throw-away root: started
through the links on the PATH from a user's home, it finds its libraries, app library and
assets inside that root, shows its window, reaches the home screen and exits 0 when the window
is closed; scrivio-sim without an argument plays the demo that comes with it.

usage: installed_test.py ROOT   (under an X server: xvfb-run)"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "smoke"))
from smoke_test import LAUNCH_LINE, fail, log_text, run_and_close  # noqa: E402

DEMO_SCAN = "ble handle receiver data end:The quick brown fox jumps over the lazy dog."


def starts_and_closes(program, ready, what):
    home = tempfile.mkdtemp(prefix="scrivio-home-")
    try:
        run_and_close([program], home, ready, what)
        for line in log_text(home).splitlines():
            if "load launch image failed" in line or "load source error" in line:
                fail("%s did not find its assets: %s" % (program, line))
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    bin_folder = os.path.join(sys.argv[1], "usr", "bin")
    starts_and_closes(os.path.join(bin_folder, "scrivio"), lambda log: LAUNCH_LINE in log, "the launch line")
    print("ok: the installed scrivio reaches the home screen and exits 0 when closed")
    starts_and_closes(os.path.join(bin_folder, "scrivio-sim"), lambda log: DEMO_SCAN in log, "the demo's first scan")
    print("ok: the installed scrivio-sim plays its demo and exits 0 when closed")
