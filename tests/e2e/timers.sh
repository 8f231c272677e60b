#!/usr/bin/env bash
# Timers end to end: the panel opens on the Timers tool, a one-minute
# countdown is started from it, the panel closes, the closed notch's timer
# ear counts down, and at the end the sound plays (the test hook's folder
# records each sound the session's sound server took) and "Time's up"
# flashes.
# Usage (inside the session harness): timers.sh QUORVEL_BINARY TOUR_DIR
set -euo pipefail
bin=$1
tour=$2
out="$tour/timers"
mkdir -p "$out"
failure_shot="timers/e2e-failed.png"
: "${HOME:?}" "${XDG_CONFIG_HOME:?}"
source "$(dirname "$0")/lib/screen.bash"

mkdir -p "$XDG_CONFIG_HOME/Quorvel"
cat >"$XDG_CONFIG_HOME/Quorvel/defaults.json" <<'JSON'
{"lastTool": {"type": "string", "value": "timers"},
 "closedStyle": {"type": "string", "value": "liveActivity"}}
JSON
hook="$work/hook"
mkdir -p "$hook"
export QUORVEL_TEST_HOOK_DIR="$hook"
texts="$hook/visible-texts.txt"
start_app

has_text() { [ -f "$texts" ] && grep -qF -- "$1" "$texts"; }
click_on() {
  local place
  place=$(grep -F -- "$1" "$texts" | head -1 | sed -n 's/.*	@\([0-9-]*\),\([0-9-]*\),\([0-9]*\),\([0-9]*\)$/\1 \2 \3 \4/p')
  [ -n "$place" ] || fail "no '$1' on screen"
  read -r x y w h <<<"$place"
  move_to $((x + ${2:-$((w / 2))})) $((y + h / 2))
  sleep 0.15
  xdotool click 1
}

# Open the panel by resting on the notch; it shows the Timers tool.
opened=""
for _ in 1 2 3; do
  move_to "$cx" 5
  if wait_until 8 has_text "Timer mode"; then opened=1; break; fi
  move_to $((cx + 500)) 600
  sleep 0.5
done
[ -n "$opened" ] || fail "the panel did not show the Timers tool"
move_to "$cx" 150

# Countdown, down to one minute, start.
place=$(grep -F "Timer mode" "$texts" | head -1 | sed -n 's/.*	@\([0-9-]*\),\([0-9-]*\),\([0-9]*\),\([0-9]*\)$/\3/p')
click_on "Timer mode" $((place / 2))
wait_until 5 has_text "Decrease Minutes" || fail "the countdown panel did not show"
for _ in $(seq 1 9); do click_on "Decrease Minutes"; sleep 0.1; done
wait_until 5 has_text "	1 min	" || { grep -F "min" "$texts" >&2; fail "the countdown did not come down to one minute"; }
click_on "Start	"
wait_until 5 has_text "Pause	" || fail "the countdown did not start"
started=$(now)
sleep 1.2
shot
save_shot "$out/e2e-running.png"

# Leave: the panel closes and the timer ear counts down beside the notch.
move_to "$cx" $((height - 100))
wait_until 10 panel_closed || fail "the panel did not close"
sleep 0.6
shot
save_shot "$out/e2e-ear-1.png"
convert "$work/screen.miff" -crop 400x40+$((cx - 200))+0 "$work/ear1.png"
sleep 2.1
shot
save_shot "$out/e2e-ear-2.png"
convert "$work/screen.miff" -crop 400x40+$((cx - 200))+0 "$work/ear2.png"
# The ear's figures changed between the two pictures, in the timers' colour.
diff_pixels=$(compare -metric AE "$work/ear1.png" "$work/ear2.png" null: 2>&1 || true)
[ "${diff_pixels%% *}" != "0" ] || fail "the timer ear did not count down"
coloured=$(convert "$work/ear2.png" -fx '(r-g>0.25 || b-g>0.25) ? 1 : 0' -format '%[fx:mean*w*h]' info:)
at_least "$coloured" 5 || fail "no countdown drawn in the ear"
echo "timers: ear counts down ($diff_pixels pixels changed)"

# The end: the sound is played and "Time's up" flashes in the open panel's
# header, so the panel is opened again to wait for it.
reopened=""
for _ in 1 2 3; do
  move_to "$cx" 5
  if wait_until 8 has_text "Timer mode"; then reopened=1; break; fi
  move_to $((cx + 500)) 600
  sleep 0.5
done
[ -n "$reopened" ] || fail "the panel did not open again on the Timers tool"
move_to "$cx" 150
ended=""
for _ in $(seq 1 800); do
  if [ -f "$hook/sounds.txt" ] && grep -q complete "$hook/sounds.txt"; then ended=1; break; fi
  sleep 0.1
done
[ -n "$ended" ] || fail "the countdown did not end with its sound"
took=$(elapsed "$started")
at_least "$took" 59 || fail "the countdown ended after $took s, before its minute"
# The flash stays 1.4 s; the test hook writes what is shown every 0.4 s.
wait_until 3 has_text "	Time's up" || { cat "$texts" >&2; fail "the end did not flash \"Time's up\""; }
shot
save_shot "$out/e2e-times-up.png"
echo "timers: ended after $took s with its sound"
