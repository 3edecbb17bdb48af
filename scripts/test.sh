#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure:
# the Linux suite, the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# a one-minute run of the receive-path fuzzer, and the Windows host under Wine; before the
# tests, the sources are checked with clang-format and clang-tidy, the Windows-only code
# that nothing here builds is compiled with MinGW-w64 as a syntax and type check, and the
# Debian package is built, checked and its program started from a throw-away root.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Each step's time is printed after it ("== step: N s"), to see where a run's time goes.
step() {
  local started=$SECONDS
  "$@"
  echo "== ${*#"$root/"}: $((SECONDS - started)) s"
}
step "$root/scripts/install-deps.sh"
step "$root/scripts/build.sh"
step "$root/scripts/build-windows-host.sh"
step "$root/scripts/check-windows-sources.sh"
step "$root/scripts/check-sources.sh"
step "$root/scripts/package.sh"
step "$root/scripts/check-package.sh"
# The unit tests in parallel, then the tests against real services one at a time.
cd "$root"
step ctest --preset unit
step ctest --preset services
step "$root/scripts/test-sanitized.sh"
step "$root/scripts/fuzz.sh" 60
# The Windows host, run under Wine.
cd "$root/tests/windows_host"
step ctest --preset windows-host
