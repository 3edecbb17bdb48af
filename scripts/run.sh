#!/usr/bin/env bash
# Installs what is missing, builds, and starts Scrivio.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Scrivio is built, but there is no display to show it on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Run it under a virtual X server instead:  xvfb-run -a $0" >&2
  exit 1
fi
exec "$root/build/bundle/Scrivio" "$@"
