#!/usr/bin/env bash
# How often the running application wakes up while nothing happens: the
# panel closed, no music playing. Counts the context switches of every
# thread of the process (voluntary: it slept and was woken; involuntary:
# it was preempted) over a quiet interval, read from /proc/<pid>/task/*/status.
#
# Runs the measurement three times: with no media player on the bus, with
# a player that is paused, and with the closed notch in its live-activity
# style and the same paused player.
# Usage: tests/harness/with-session bench/idle-wakeups.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:?usage: with-session bench/idle-wakeups.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
bin="$build/quorvel"
player_bin="$build/tests/quorvel_test_player"
[ -x "$bin" ] || { echo "no $bin" >&2; exit 2; }
[ -x "$player_bin" ] || { echo "no $player_bin" >&2; exit 2; }
: "${XDG_CONFIG_HOME:?run inside tests/harness/with-session}"
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/e2e/lib/first_run.bash
source "$here/../tests/e2e/lib/first_run.bash"

work=$(mktemp -d)
app=""
player=""
cleanup() {
  [ -n "$player" ] && kill "$player" 2>/dev/null || true
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Per thread: "tid name voluntary involuntary", one line each.
switches() {
  local pid=$1 t name v n
  for t in /proc/"$pid"/task/*; do
    name=$(tr ' ' '_' <"$t/comm" 2>/dev/null) || continue
    v=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status" 2>/dev/null) || continue
    n=$(awk '/^nonvoluntary_ctxt_switches/ { print $2 }' "$t/status" 2>/dev/null) || continue
    echo "${t##*/} $name $v $n"
  done
}

# Prints the wake-ups of each thread over `seconds`, then the total.
measure() {
  local label=$1
  switches "$app" | sort >"$work/before"
  sleep "$seconds"
  switches "$app" | sort >"$work/after"
  echo "== $label: context switches in ${seconds} s (woken / preempted)"
  # Threads that came or went in between count from zero.
  join -a 2 -e 0 -o 2.1,2.2,1.3,1.4,2.3,2.4 "$work/before" "$work/after" | awk '
    { v = $5 - $3; n = $6 - $4; tv += v; tn += n
      if (v + n > 0) printf "   %-20s %6d %6d\n", $2, v, n }
    END { printf "   %-20s %6d %6d\n", "total", tv, tn }'
}

start_app() {
  "$bin" >"$work/app.log" 2>&1 &
  app=$!
  # Launch steps, the first samples and the notch's entrance finish first.
  sleep 8
  kill -0 "$app" 2>/dev/null || { cat "$work/app.log" >&2; exit 1; }
}

stop_app() {
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
}

pause_player() {
  dbus-send --session --type=method_call --dest=org.mpris.MediaPlayer2.quorveltest \
    /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player.Pause
}

mkdir -p "$XDG_CONFIG_HOME/Quorvel"
first_run_done

start_app
measure "no media player, panel closed"

convert -size 64x64 xc:'#F05A1E' "$work/cover.png" 2>/dev/null || true
"$player_bin" quorveltest "Idle Song" "Idle Band" "file://$work/cover.png" "$work/player.log" >"$work/player.out" 2>&1 &
player=$!
sleep 2
pause_player
sleep 3
measure "a paused player, panel closed"
stop_app

python3 - "$XDG_CONFIG_HOME/Quorvel/defaults.json" <<'PY'
import json, sys
path = sys.argv[1]
with open(path) as f:
    data = json.load(f)
data["closedStyle"] = {"type": "string", "value": "liveActivity"}
with open(path, "w") as f:
    json.dump(data, f)
PY
start_app
measure "a paused player, live-activity notch, panel closed"
