#!/usr/bin/env bash
# Scrivio's home screen beside its floor (bench_text_scale and bench_text_floor) with 0, 1, 5
# and 10 MB of scanned text in the area, each size and side in a process of its own so that
# the peaks of memory do not mix. Prints each figure for both sides, their ratio and its
# target; a missed target is reported, not failed on.
#   benchmarks/text_scale.sh [BUILD_DIR]    (default build/; under half a minute)
# SIZES="0 10" narrows the sizes (in MB); LINE_SPACING=1.5 spaces the lines of Scrivio's text
# area (the floor stays a bare QPlainTextEdit).
set -euo pipefail
export LC_ALL=C
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
sizes="${SIZES:-0 1 5 10}"
scrivio="$build/benchmarks/bench_text_scale"
floor="$build/benchmarks/bench_text_floor"
for program in "$scrivio" "$floor"; do
  [ -x "$program" ] || { echo "$program is missing: cmake --build $build --target bench_text_scale bench_text_floor" >&2; exit 1; }
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Runs one side at one size; its figures go to $scratch/<side>.<size>.
run() {
  local side="$1" program="$2" size="$3"
  shift 3
  if ! "$program" --size "$size" --out "$scratch/$side.$size" "$@" >/dev/null 2>"$scratch/$side.$size.err"; then
    echo "$side at $size MB failed; its last output:" >&2
    tail -n 20 "$scratch/$side.$size.err" >&2
    exit 1
  fi
  grep -E '^(warning|Scrivio|floor)' "$scratch/$side.$size.err" >&2 || true
}

measured="measured $(date -u '+%Y-%m-%d %H:%M:%S UTC') on $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?')"
git -C "$root" diff --quiet HEAD 2>/dev/null || measured+=" with changes in the working tree"
[ "${LINE_SPACING:-1}" = 1 ] || measured+=", line spacing $LINE_SPACING"
for size in $sizes; do
  run floor "$floor" "$size"
  run scrivio "$scrivio" "$size" --line-spacing "${LINE_SPACING:-1}"
done

# The value of a figure in a result file.
value() { awk -v key="$2" '{ for (i = 1; i < NF; i += 2) if ($i == key) print $(i + 1) }' "$1"; }

# label, key, divisor, format, target kind (ratio, absolute or none), target value
row() {
  local label="$1" key="$2" divisor="$3" format="$4" kind="$5" target="$6" size s f
  for size in $sizes; do
    s=$(value "$scratch/scrivio.$size" "$key")
    f=$(value "$scratch/floor.$size" "$key")
    awk -v l="$label" -v size="$size" -v s="$s" -v f="$f" -v d="$divisor" -v fmt="$format" -v kind="$kind" \
      -v t="$target" 'BEGIN {
        ratio = (f > 0) ? s / f : 0
        if (kind == "ratio") { goal = sprintf("<= %.1fx", t); met = (f > 0 && ratio <= t) }
        else if (kind == "absolute") { goal = sprintf("< %g ms", t); met = (s < t) }
        else { goal = "-"; met = -1 }
        printf "%-32s %5s " fmt " " fmt " %8s   %-9s %s\n", l, size " MB", s / d, f / d,
          (f > 0) ? sprintf("%.2fx", ratio) : "-", goal, (met < 0) ? "" : met ? "met" : "missed"
      }'
  done
}

echo
echo "$measured"
printf '%-32s %5s %10s %10s %8s   %s\n' "figure" "size" "Scrivio" "floor" "ratio" "target"
row "keystroke median (ms)" keystroke_ms 1 "%10.3f" ratio 1.5
row "worst keystroke, flood (ms)" flood_worst_ms 1 "%10.2f" absolute 16
row "median keystroke, flood (ms)" flood_median_ms 1 "%10.2f" none 0
row "main-thread CPU per scan (us)" cpu_us_per_scan 1 "%10.1f" ratio 2
row "peak RSS (MB)" peak_rss_kb 1024 "%10.1f" ratio 1.5
