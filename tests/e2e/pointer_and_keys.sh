#!/usr/bin/env bash
# A user's pointer and keys on the built app, through real X events:
# - the teleprompter's editor: a click into the text, typed words, Present;
#   the stage runs, and Space pauses and plays it;
# - an agent card for a terminal whose window is nowhere (no Open button)
#   still paints its title, project and message;
# - Quick Note opened by the pointer while another window has the keyboard
#   leaves that window's keyboard alone; a click into the note takes it.
# Usage (inside the session harness): pointer_and_keys.sh QUORVEL_BINARY TOUR_DIR
set -euo pipefail
bin=$1
tour=$2
out="$tour/pointer-and-keys"
mkdir -p "$out"
: "${HOME:?}" "${XDG_CONFIG_HOME:?}" "${XDG_DATA_HOME:?}"

name=pointer_and_keys
# shellcheck source=lib/hook_texts.bash
source "$(dirname "$0")/lib/hook_texts.bash"

# Waits up to $1 tenths of a second for the command "$2..." to succeed.
wait_until() {
  local tenths=$1
  shift
  for _ in $(seq 1 "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
active_is() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null || true)" = "$1" ]; }

# ---- The teleprompter's editor -----------------------------------------------
mkdir -p "$(dirname "$defaults")"
printf '%s\n' '{"lastTool": {"type": "string", "value": "teleprompter"}}' >"$defaults"
launch_app
open_panel_showing 1.5 "Present	" "the teleprompter's editor never showed"
click_on "Script	"
sleep 0.3
xdotool type --delay 40 -- "Hello from the real keyboard"
# Lines enough for a run longer than the stage is tall.
for i in $(seq 1 12); do
  xdotool key Return
  xdotool type --delay 20 -- "line $i"
done
wait_until 50 grep -qF "Hello from the real keyboard" "$defaults" ||
  fail "typed words never reached the script: $(stored teleprompter.script)"
wait_until 50 grep -qF "line 12" "$defaults" || fail "the last typed line never reached the script"
wait_for 30 "Clear	" || fail "the Clear chip never came with the script"
click_on "Present	"
wait_for 50 "Script	Scrolling" || fail "Present did not start the stage"
import -window root "$out/e2e-teleprompter-stage.png" || true
# The stage took the keyboard with it: Space pauses at once, and plays on.
xdotool key space
wait_for 30 "Script	Paused" || fail "Space right after Present did not pause the stage"
import -window root "$out/e2e-teleprompter-paused-by-space.png"
xdotool key space
wait_for 30 "Script	Scrolling" || fail "a second Space did not play the stage again"
echo "$name: a click, typed words and Present ran the stage; Space paused and played it"
stop_app

# ---- An agent card with no terminal window -------------------------------------
printf '%s\n' '{"lastTool": {"type": "string", "value": "home"}}' >"$defaults"
launch_app
move_to $((cx + 500)) 600
sleep 1
transcript="$work/session.jsonl"
printf '%s\n' \
  '{"type":"user","message":{"content":"tidy the tests"},"timestamp":"'"$(date -u -d '-75 seconds' +%Y-%m-%dT%H:%M:%S.000Z)"'"}' \
  '{"type":"assistant","message":{"content":[{"type":"text","text":"All tidy now. The flaky test is gone, the suite is green again and nothing else changed in the tree."}]}}' >"$transcript"
printf '{"session_id":"e2e","transcript_path":"%s","cwd":"%s/src/garden","hook_event_name":"Stop"}' "$transcript" "$HOME" |
  TERM_PROGRAM=no-such-terminal "$bin" --agent-event claude done
wait_for 50 "Claude Code finished" || fail "no agent card"
has_text "garden All tidy now. The flaky test is gone" || fail "the card's detail line is wrong"
lacks_text "Open	" || fail "an Open button for a terminal that has no window"
sleep 0.8 # the card settles
read -r ax ay aw ah <<<"$(place_of "Claude Code finished")"
[ -n "${ax:-}" ] || fail "the card has no place"
import -window root "$work/card.png"
convert "$work/card.png" -crop "${aw}x${ah}+${ax}+${ay}" +repage "$out/e2e-agent-card-no-terminal.png"
# The text column: right of the 22-point padding, the icon and its gap, to
# the right padding; below the closed notch's height and above the bar.
tx=$((ax + 22 + 44 + 12))
tw=$((aw - 22 - 44 - 12 - 22))
ink() { # share of light text pixels in the text column, left part and right part
  convert "$work/card.png" -crop "$1x$((ah - 32 - 18))+$2+$((ay + 32))" +repage -colorspace gray \
    -threshold 45% -format '%[fx:mean]' info:
}
left=$(ink $((tw / 2)) "$tx")
right=$(ink $((tw / 2)) $((tx + tw / 2)))
python3 -c "import sys; sys.exit(0 if $left > 0.01 else 1)" || fail "the title and detail are not painted (ink $left)"
python3 -c "import sys; sys.exit(0 if $right > 0.002 else 1)" ||
  fail "the lines stop short of the card's right half (ink $right)"
echo "$name: the card without a terminal paints its title, project and message (ink $left, $right)"
stop_app

# ---- Quick Note opened by the pointer --------------------------------------------
printf '%s\n' '{"lastTool": {"type": "string", "value": "quickNote"}}' >"$defaults"
note="$XDG_DATA_HOME/Quorvel/note.txt"
rm -f "$note"
xmessage -title other-window -geometry 300x80+200+600 "another program" &
pids+=("$!")
wait_until 50 xdotool search --name other-window >/dev/null || fail "the other window never showed"
launch_app
# The user clicks into the other program, which then has the keyboard.
for _ in $(seq 1 30); do
  active_is other-window && break
  click_at 330 620
  xdotool search --name other-window windowactivate 2>/dev/null || true
  sleep 0.2
done
active_is other-window || fail "the other window never took the keyboard"
open_panel_showing 1.5 "Note	" "Quick Note never showed"
sleep 0.8 # the panel's entrance settles
active_is other-window || fail "opening Quick Note with the pointer took the keyboard"
xdotool type --delay 40 -- "stray"
sleep 0.3
active_is other-window || fail "the other window lost the keyboard while typing"
# A click into the note takes the keyboard; what is typed then lands there,
# and nothing typed before it did.
click_on "Note	"
wait_until 30 bash -c '[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" != other-window ]' ||
  fail "a click into the note did not take the keyboard"
xdotool type --delay 40 -- "mine"
wait_until 60 grep -qsF "mine" "$note" || fail "typed words never reached note.txt"
grep -qsF "stray" "$note" && fail "keys meant for the other window landed in note.txt: $(cat "$note")"
import -window root "$out/e2e-quick-note.png" || true
echo "$name: a hover-open of Quick Note left the other window's keyboard alone; a click took it"
