#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang and AddressSanitizer into build-fuzz/ and runs the
# receive-path fuzzer for a fixed time. (UndefinedBehaviorSanitizer is left out here: Clang 14
# stops on the coroutine code with "Cannot represent a difference across sections"; the GCC
# sanitizer build of scripts/test-sanitized.sh covers it.)
#   scripts/fuzz.sh            one minute (what scripts/test.sh runs)
#   scripts/fuzz.sh 3600       an hour, by hand
# New inputs it finds are kept in build-fuzz/corpus; a crash is written to build-fuzz/ as
# crash-<hash> and makes the script fail.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="$root/build-fuzz"
source "$root/scripts/ci-env.sh"
(cd "$root" && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz --parallel "$(nproc)")
mkdir -p "$build/corpus"
cd "$build"
ASAN_OPTIONS=detect_leaks=0 \
  ./tests/fuzz/fuzz_receive -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1 \
  corpus "$root/tests/fuzz/seeds"
