#!/usr/bin/env bash
# Read aloud's first sound and the UI thread's longest stall while it starts (bench_read_aloud)
# with 2 KB, 1 MB and 10 MB of scanned text, each size in a process of its own with its own
# private sound server and speech-dispatcher. Prints the figures, the first sound at each size
# against the one at 2 KB, and the targets; a missed target is reported, not failed on.
#   benchmarks/read_aloud.sh [BUILD_DIR]    (default build/; about half a minute)
# SIZES="2048 10485760" narrows the sizes (in characters; the first is the base).
set -euo pipefail
export LC_ALL=C
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
sizes="${SIZES:-2048 1048576 10485760}"
program="$build/benchmarks/bench_read_aloud"
[ -x "$program" ] || { echo "$program is missing: cmake --build $build --target bench_read_aloud" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

for size in $sizes; do
  if ! python3 "$root/tests/tts_plugin/run_with_speech_services.py" "$program" --chars "$size" \
      --out "$scratch/$size" >/dev/null 2>"$scratch/$size.err"; then
    echo "read aloud at $size characters failed; its last output:" >&2
    tail -n 20 "$scratch/$size.err" >&2
    exit 1
  fi
done

value() { awk -v key="$2" '{ for (i = 1; i < NF; i += 2) if ($i == key) print $(i + 1) }' "$1"; }

measured="measured $(date -u '+%Y-%m-%d %H:%M:%S UTC') on $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?')"
git -C "$root" diff --quiet HEAD 2>/dev/null || measured+=" with changes in the working tree"
echo "$measured"
base="${sizes%% *}"
base_sound=$(value "$scratch/$base" first_sound_ms)
printf '%12s %16s %12s %12s %18s %14s   %s\n' "characters" "first sound (ms)" "start (ms)" "press (ms)" "longest stall (ms)" "vs $base" "targets: <= 2x, stall < 16 ms"
for size in $sizes; do
  f="$scratch/$size"
  awk -v c="$size" -v s="$(value "$f" first_sound_ms)" -v st="$(value "$f" start_ms)" -v p="$(value "$f" press_ms)" \
    -v l="$(value "$f" longest_stall_ms)" -v b="$base_sound" 'BEGIN {
      ratio = (b > 0) ? s / b : 0
      printf "%12s %16s %12s %12s %18s %13.2fx   %s, %s\n", c, s, st, p, l, ratio,
        (ratio <= 2) ? "met" : "missed", (l < 16) ? "met" : "missed"
    }'
done
