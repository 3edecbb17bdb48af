#!/usr/bin/env bash
# Builds Scrivio with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# the Linux suite there. Leak reports are off: Qt, fontconfig and the speech client keep
# allocations until exit by design, and would drown real reports.
#   scripts/test-sanitized.sh             the whole suite
#   scripts/test-sanitized.sh -LE real-service   leaving out the tests of real services
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCRIVIO_SANITIZE=address,undefined >/dev/null
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure --timeout 600 "$@"
