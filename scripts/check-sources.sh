#!/usr/bin/env bash
# Checks the project's own sources: their layout against .clang-format, and clang-tidy's
# checks of .clang-tidy against the compile commands of build/ (scripts/build.sh first).
#   scripts/check-sources.sh           both
#   scripts/check-sources.sh format    the layout alone
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format-14 --dry-run --Werror "${sources[@]}"
[ "${1:-}" = format ] && exit 0
# Every source the build compiles, apart from what the build generates (moc, catalogs).
run-clang-tidy-14 -p build -quiet -j "$(nproc)" '^(?!.*/build[^/]*/).*\.cpp$' >build/clang-tidy.log 2>&1 || {
  grep -E 'warning:|error:' -A3 build/clang-tidy.log | head -200
  echo "clang-tidy found problems; the whole report is in build/clang-tidy.log" >&2
  exit 1
}
echo "clang-tidy: clean"
