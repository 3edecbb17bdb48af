#!/usr/bin/env bash
# Cross-compiles the Windows host (Scrivio.exe) with MinGW-w64 into build-windows/, against
# the stand-in engine and plug-ins its tests run it with under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cmake -S "$root/tests/windows_host" -B "$root/build-windows" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
cmake --build "$root/build-windows" --parallel "$(nproc)"
