#!/usr/bin/env bash
# Installs what is missing, builds, and starts Scrivio.
#   scripts/run.sh            Scrivio with the machine's Bluetooth
#   scripts/run.sh --demo     Scrivio with a simulated pen that connects and sends a few scans
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Only what the program needs, and only the program's targets: the tests and benchmarks are
# built by scripts/test.sh (scripts/build.sh), with the packages they add.
"$root/scripts/install-deps.sh" --run
source "$root/scripts/ci-env.sh"
(cd "$root" && cmake --preset release && cmake --build --preset program --parallel "$(nproc)")

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Scrivio is built, but there is no display to show it on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Run it under a virtual X server instead (Debian's xvfb package):  xvfb-run -a $0 $*" >&2
  exit 1
fi
if [ "${1:-}" = "--demo" ]; then
  shift
  exec "$root/build/bundle/scrivio-sim" "$root/build/bundle/scenarios/demo.scenario" "$@"
fi
exec "$root/build/bundle/Scrivio" "$@"
