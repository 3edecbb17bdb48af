#!/usr/bin/env bash
# What Scrivio costs beside a bare Qt Widgets window of its size (build/benchmarks/bare_window,
# the floor): the time until its first window is mapped and first drawn, its memory on the home screen once settled, the CPU
# it uses while idle, and the same after 1 MB of scans from the simulated pen. Floor and Scrivio
# take turns, each run with a fresh throw-away HOME, in an X server, a session bus and a
# speech-dispatcher of this script's own; their medians go to standard output.
#   benchmarks/startup.sh [ROUNDS]    (default 3; about four minutes a round)
# It uses the release build in build/ and builds it first when it is missing.
set -euo pipefail
export LC_ALL=C
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds="${1:-3}"
settle=14          # seconds from start until the home screen counts as settled
idle=30            # seconds of idling over which the CPU time is taken
scan_bytes=1048576 # the scanned text of the 1 MB runs, in UTF-8 bytes

scrivio="$root/build/bundle/Scrivio"
simulated="$root/build/bundle/scrivio-sim"
floor="$root/build/benchmarks/bare_window"
missing() { echo "$1 is missing: apt-get install xvfb python3-xlib dbus speech-dispatcher-espeak-ng" >&2; exit 1; }
for tool in Xvfb dbus-daemon speech-dispatcher; do
  command -v "$tool" >/dev/null || missing "$tool"
done
/usr/bin/python3 -c 'import Xlib.ext.damage' 2>/dev/null || missing "python3-xlib"
if [ ! -x "$scrivio" ] || [ ! -x "$simulated" ] || [ ! -x "$floor" ]; then
  "$root/scripts/build.sh" >&2
fi

scratch="$(mktemp -d)"
services=()
program="" # the program being measured
cleanup() {
  for pid in $program "${services[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Waits up to $2 seconds for the file $1 to have content.
await_file() {
  local tries=$(($2 * 20))
  until [ -s "$1" ]; do
    ((tries-- > 0)) || { echo "timed out waiting for $1" >&2; exit 1; }
    sleep 0.05
  done
}

# --- The private services -------------------------------------------------------------------
mkdir -p "$scratch/speechd/modules" "$scratch/logs"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
services+=($!)
await_file "$scratch/display" 30
display=":$(head -n1 "$scratch/display")"

# A session bus that starts no services of its own.
cat >"$scratch/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=$scratch</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
EOF
dbus-daemon --config-file="$scratch/bus.conf" --nofork --print-address=3 3>"$scratch/bus" >/dev/null 2>&1 &
services+=($!)
await_file "$scratch/bus" 30
bus="$(head -n1 "$scratch/bus")"

# speech-dispatcher with eSpeak NG, as on a desktop; nothing is spoken, so no sound server.
printf '%s\n' 'LogLevel 1' 'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"' 'DefaultModule espeak-ng' \
  'DefaultLanguage "en-US"' >"$scratch/speechd/speechd.conf"
: >"$scratch/speechd/modules/espeak-ng.conf"
speech_socket="$scratch/speechd.sock"
env -i PATH="$PATH" HOME="$scratch" XDG_RUNTIME_DIR="$scratch" PULSE_SERVER="unix:$scratch/no-sound" \
  speech-dispatcher --run-single --timeout 0 --config-dir "$scratch/speechd" --socket-path "$speech_socket" \
  --pid-file "$scratch/speechd.pid" --log-dir "$scratch/logs" >/dev/null 2>&1 &
services+=($!)
tries=600
until [ -S "$speech_socket" ]; do
  ((tries-- > 0)) || { echo "speech-dispatcher did not start" >&2; exit 1; }
  sleep 0.05
done

# --- The scenarios: the pen connects, then sends nothing, or 1 MB in 2 KB scans of 512-byte
# notifications. The first is the baseline of the second: scrivio-sim loads no Bluetooth stack.
connected="$scratch/connected.scenario"
printf '%s\n' 'adapter on' 'pen 5C:53:10:00:00:07 Scrivio' 'await subscribed' 'wait 1000' >"$connected"
scenario="$scratch/one-megabyte.scenario"
{
  cat "$connected"
  sentence='Reading pens read printed text line by line, and Scrivio keeps all of it: Größe, Übung, café. '
  sent=0
  scan=0
  while ((sent < scan_bytes)); do
    text="Scan $scan. "
    while ((${#text} < 2000)); do text+="$sentence"; done
    bytes=$(printf '%s' "$text" | wc -c)
    printf 'frame 512 %s\n' "$text"
    sent=$((sent + bytes + 1)) # and the space that joins it to the next scan
    scan=$((scan + 1))
  done
} >"$scenario"

# --- One run ---------------------------------------------------------------------------------
micros() { local now="$EPOCHREALTIME"; echo "${now/./}"; }
sleep_until() { # a time from micros
  local left=$(($1 - $(micros)))
  ((left <= 0)) || sleep "$((left / 1000000)).$(printf '%06d' $((left % 1000000)))"
}
ticks() { local stat; stat="$(<"/proc/$1/stat")"; read -ra fields <<<"${stat##*) }"; echo $((fields[11] + fields[12])); }
rollup() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/smaps_rollup"; }

# Starts the program, measures it and prints "window_ms rss_kb pss_kb anon_kb idle_ticks".
# With a scenario, the memory is taken once the scenario has played to its end and 5 s passed.
measure() {
  local name="$1" scenario="${2:-}"
  shift 2
  local home="$scratch/run/home"
  rm -rf "$scratch/run"
  mkdir -p "$home"
  chmod 0700 "$scratch/run"
  local start window_ms drawn_ms tries
  start=$(micros)
  # first_window.py starts the program and reports when the X server maps its first window
  # and when the program first draws into it; the program's output goes to run.out.
  read -r program window_ms drawn_ms < <(
    env -i PATH="$PATH" LANG=C.UTF-8 DISPLAY="$display" QT_QPA_PLATFORM=xcb HOME="$home" \
      XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
      XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" DBUS_SESSION_BUS_ADDRESS="$bus" \
      SPEECHD_ADDRESS="unix_socket:$speech_socket" SPEECHD_CMD=/bin/false \
      /usr/bin/python3 "$root/benchmarks/first_window.py" 30 "$@" 2>"$scratch/run.out"
  ) || true
  if [ -z "${drawn_ms:-}" ]; then
    echo "$name showed no window; its last output:" >&2
    tail -n 20 "$scratch/run.out" >&2
    kill -0 "${services[0]}" 2>/dev/null || echo "The X server $display has gone: ended by another program?" >&2
    exit 1
  fi
  if [ -n "$scenario" ]; then
    tries=6000
    until grep -q 'scenario played to its end' "$scratch/run.out"; do
      if ((tries-- == 0)) || ! kill -0 "$program" 2>/dev/null; then
        echo "$name did not play its scenario; its last output:" >&2
        tail -n 20 "$scratch/run.out" >&2
        exit 1
      fi
      sleep 0.1
    done
    sleep 5
  else
    sleep_until $((start + settle * 1000000))
  fi
  local rss pss anon before
  rss=$(rollup "$program" Rss) pss=$(rollup "$program" Pss) anon=$(rollup "$program" Anonymous)
  before=$(ticks "$program")
  sleep "$idle"
  echo "$window_ms $rss $pss $anon $(($(ticks "$program") - before)) $drawn_ms"
  kill "$program"
  while kill -0 "$program" 2>/dev/null; do sleep 0.05; done
  program=""
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_median() { awk -v c="$2" '{ print $c }' "$1" | median; }

echo "Scrivio against a bare Qt window, $rounds rounds, settled after ${settle} s, idle CPU over ${idle} s" >&2
for round in $(seq "$rounds"); do
  measure floor "" "$floor" >>"$scratch/floor"
  echo "round $round floor:   $(tail -n1 "$scratch/floor")  (window mapped ms, RSS, PSS, anonymous kB, idle ticks, window drawn ms)" >&2
  measure Scrivio "" "$scrivio" >>"$scratch/scrivio"
  echo "round $round Scrivio: $(tail -n1 "$scratch/scrivio")" >&2
  measure "scrivio-sim without scans" "$connected" "$simulated" "$connected" >>"$scratch/connected"
  echo "round $round no scans: $(tail -n1 "$scratch/connected")" >&2
  measure "scrivio-sim with 1 MB of scans" "$scenario" "$simulated" "$scenario" >>"$scratch/scanned"
  echo "round $round 1 MB:    $(tail -n1 "$scratch/scanned")" >&2
done

report() { # label, column, unit divisor (1 or 1024), format
  local f s
  f=$(column_median "$scratch/floor" "$2")
  s=$(column_median "$scratch/scrivio" "$2")
  awk -v l="$1" -v f="$f" -v s="$s" -v d="$3" -v fmt="$4" \
    'BEGIN { printf "%-34s " fmt " " fmt "   %s\n", l, f / d, s / d, (f > 0) ? sprintf("%.2fx", s / f) : "-" }'
}
echo
printf '%-34s %9s %9s   %s\n' "median of $rounds runs" floor Scrivio ratio
report "first window mapped (ms)" 1 1 "%9.0f"
report "first window drawn (ms)" 6 1 "%9.0f"
report "RSS on the home screen (MB)" 2 1024 "%9.1f"
report "PSS on the home screen (MB)" 3 1024 "%9.1f"
report "  of which anonymous (MB)" 4 1024 "%9.1f"
report "CPU over ${idle} s idle (ticks)" 5 1 "%9.0f"
echo
echo "scrivio-sim, pen connected, before and after $((scan_bytes / 1024)) KB of scans:"
for column in 2 3; do
  awk -v label="$([ "$column" = 2 ] && echo RSS || echo PSS)" -v b="$(column_median "$scratch/connected" "$column")" \
    -v s="$(column_median "$scratch/scanned" "$column")" -v t="$scan_bytes" \
    'BEGIN { printf "  %s %.1f MB -> %.1f MB: %.1f MB more, %.1fx the text\n", label, b / 1024, s / 1024, (s - b) / 1024, (s - b) * 1024 / t }'
done
echo "  CPU over ${idle} s idle after the scans: $(column_median "$scratch/scanned" 5) ticks"
