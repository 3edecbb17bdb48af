#!/usr/bin/env bash
# How soon each scan is heard with "Read each scan aloud" on (bench_read_each_scan): 10 scans
# sent through the pen with 1 MB of scanned text already there, each once the one before has
# been heard through, in a process with its own private sound server and speech-dispatcher.
# Prints the median and worst time from a scan's last notification to its first sound, and the
# target; a missed target is reported, not failed on.
#   benchmarks/read_each_scan.sh [BUILD_DIR]    (default build/; about half a minute)
# CHARS=10485760 and SCANS=20 change the text's size (in characters) and the number of scans.
set -euo pipefail
export LC_ALL=C
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
chars="${CHARS:-1048576}"
scans="${SCANS:-10}"
program="$build/benchmarks/bench_read_each_scan"
[ -x "$program" ] || { echo "$program is missing: cmake --build $build --target bench_read_each_scan" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

if ! /usr/bin/python3 "$root/tests/tts_plugin/run_with_speech_services.py" "$program" --chars "$chars" \
    --scans "$scans" --out "$scratch/figures" >/dev/null 2>"$scratch/err"; then
  echo "read each scan failed; its last output:" >&2
  tail -n 20 "$scratch/err" >&2
  exit 1
fi

value() { awk -v key="$2" '{ for (i = 1; i < NF; i += 2) if ($i == key) print $(i + 1) }' "$1"; }

measured="measured $(date -u '+%Y-%m-%d %H:%M:%S UTC') on $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?')"
git -C "$root" diff --quiet HEAD 2>/dev/null || measured+=" with changes in the working tree"
echo "$measured"
f="$scratch/figures"
printf '%12s %6s %18s %17s %12s %11s   %s\n' "characters" "scans" "median sound (ms)" "worst sound (ms)" \
  "median start" "worst start" "target: each <= 1000 ms"
awk -v c="$(value "$f" chars)" -v n="$(value "$f" scans)" -v m="$(value "$f" median_first_sound_ms)" \
  -v w="$(value "$f" worst_first_sound_ms)" -v ms="$(value "$f" median_start_ms)" -v ws="$(value "$f" worst_start_ms)" \
  'BEGIN { printf "%12s %6s %18s %17s %12s %11s   %s\n", c, n, m, w, ms, ws, (w <= 1000) ? "met" : "missed" }'
echo "each scan's first sound (ms): $(value "$f" first_sound_ms)"
