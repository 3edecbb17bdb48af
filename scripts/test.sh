#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure:
# the Linux suite, the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# a one-minute run of the receive-path fuzzer, and the Windows host under Wine; before the
# tests, the sources are checked with clang-format and clang-tidy, the Windows-only code
# that nothing here builds is compiled with MinGW-w64 as a syntax and type check, and the
# Debian package is built, checked and its program started from a throw-away root.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/scripts/build-windows-host.sh"
"$root/scripts/check-windows-sources.sh"
"$root/scripts/check-sources.sh"
"$root/scripts/package.sh"
"$root/scripts/check-package.sh"
# The unit tests in parallel, then the tests against real services one at a time.
(cd "$root" && ctest --preset unit && ctest --preset services)
"$root/scripts/test-sanitized.sh"
"$root/scripts/fuzz.sh" 60
# The Windows host, run under Wine.
(cd "$root/tests/windows_host" && ctest --preset windows-host)
