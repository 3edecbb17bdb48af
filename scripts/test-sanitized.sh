#!/usr/bin/env bash
# Builds Scrivio with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# the Linux suite there. Leak reports are off: Qt, fontconfig and the speech client keep
# allocations until exit by design, and would drown real reports.
#   scripts/test-sanitized.sh             the whole suite: unit tests in parallel, then the rest
#   scripts/test-sanitized.sh unit        the unit tests alone
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/ci-env.sh"
cd "$root"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize --parallel "$(nproc)"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
ctest --preset sanitize-unit
if [ "${1:-}" != unit ]; then
  ctest --preset sanitize-services
fi
