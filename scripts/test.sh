#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure:
# the Linux suite, the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# a one-minute run of the receive-path fuzzer, and the Windows host under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/scripts/build-windows-host.sh"
(cd "$root/build" && ctest --output-on-failure --timeout 300)
"$root/scripts/test-sanitized.sh"
"$root/scripts/fuzz.sh" 60
# The Windows host, run under Wine.
(cd "$root/build-windows" && ctest --output-on-failure --timeout 600)
