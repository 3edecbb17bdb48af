#!/usr/bin/env bash
# Cross-compiles the Windows host (Scrivio.exe) with MinGW-w64 into build-windows/, against
# the stand-in engine and plug-ins its tests run it with under Wine ("windows-host" preset).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/ci-env.sh"
cd "$root/tests/windows_host"
cmake --preset windows-host
cmake --build --preset windows-host --parallel "$(nproc)"
