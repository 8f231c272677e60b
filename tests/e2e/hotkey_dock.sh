#!/usr/bin/env bash
# Ctrl+Alt+Super+Space opens and closes the notch from anywhere; the arrow
# keys and Space on the dock, or a click on a dock button, switch the tool
# (and store it as the last tool); Tab reaches the header; the open
# panel with its dock is photographed under every look.
# Usage: hotkey_dock.sh QUORVEL_BINARY TOUR_DIR (inside the session harness)
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x
bin=$1
tour=$2
mkdir -p "$tour"
failure_shot=hotkey-dock-failure.png
# shellcheck source=lib/screen.bash
source "$(dirname "$0")/lib/screen.bash"

# Near a colour: every channel within 40 of #RRGGBB.
near() {
  local c=$1 want=$2 i
  for i in 1 3 5; do
    local d=$((16#${c:$i:2} - 16#${want:$i:2}))
    [ "${d#-}" -le 40 ] || return 1
  done
}

defaults() { # look lastTool
  mkdir -p "$XDG_CONFIG_HOME/Quorvel"
  cat >"$XDG_CONFIG_HOME/Quorvel/defaults.json" <<JSON
{ "theme": { "type": "string", "value": "$1" },
  "lastTool": { "type": "string", "value": "$2" },
  "didOnboard": { "type": "bool", "value": true } }
JSON
}
last_tool() {
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["lastTool"]["value"])' \
    "$XDG_CONFIG_HOME/Quorvel/defaults.json"
}

# The dock's row: the panel's bottom edge is where the black body ends
# below the centre; the capsule (34 points) sits 12 points above it.
dock_centre_y() {
  shot
  local bottom
  bottom=$(convert "$work/screen.miff" -crop "1x${height}+${cx}+0" -depth 8 txt:- |
    awk -F'[,: ]+' 'NR > 1 && $2 > 200 && /#808080/ { print $2; exit }')
  [ -n "$bottom" ] || fail "no bottom edge of the panel"
  echo $((bottom - 12 - 17))
}
# Centre x of the dock button at `index` of the nineteen.
dock_x() { echo $((cx - 581 / 2 + 6 + 13 + 28 * $1)); }

toggle() { xdotool key ctrl+alt+super+space; }

# --- The hot key toggles the notch ---
defaults neon home
move_to $((cx + 600)) $((height - 100))
start_app
grey "$cx" 120 || fail "the panel is open at start"
toggle
wait_until 3 panel_open || fail "Ctrl+Alt+Super+Space did not open the notch"
sleep 0.5
panel_open || fail "the panel closed by itself (it was opened away from the pointer)"
toggle
wait_until 3 panel_closed || fail "Ctrl+Alt+Super+Space did not close the notch"
# Holding the chord (auto-repeat) toggles once, not on every repeat.
xdotool keydown ctrl+alt+super+space
sleep 1.2
xdotool keyup ctrl+alt+super+space
sleep 0.4
panel_open || fail "holding the chord did not leave the panel open"
toggle
wait_until 3 panel_closed || fail "the chord did not close the panel after a hold"
echo "hot key: opens, closes, auto-repeat toggles once"

# --- From the keyboard alone: the dock, then the header ---
# The hot key gives the panel the keyboard on the selected tool's dock
# button; the arrows walk the dock, Space switches, and the header's close
# button is the last stop of the panel's chain, one Shift+Tab back from the
# dock.
last_is() { [ "$(last_tool)" = "$1" ]; }
toggle
wait_until 3 panel_open || fail "the panel did not open for the keyboard"
sleep 0.6
for _ in $(seq 8); do xdotool key Right; done # home … calendar
xdotool key space
wait_until 3 last_is calendar || fail "Right ×8 and Space stored $(last_tool), not calendar"
sleep 0.4
shot
save_shot "$tour/open-panel-keyboard.png"
panel_open || fail "switching by keyboard closed the panel"
xdotool key shift+Tab space # close
wait_until 3 panel_closed || fail "Shift+Tab to the header's close button and Space did not close the panel"
echo "keyboard: the hot key, arrows and Space switched to Calendar; Shift+Tab reached the header's close"

# --- A click on a dock button switches the tool ---
toggle
wait_until 3 panel_open || fail "the panel did not open for the dock"
sleep 0.6
dy=$(dock_centre_y)
timers=$(dock_x 10) # home, sales, aiUsage, system, nowPlaying, shelf, clipboard, ask, calendar, reminders, timers
move_to "$timers" "$dy"
xdotool click 1
sleep 0.8
shot
# The selection circle glided to Timers: its disc shows the Timers colour
# below the glyph, and Home's button has none.
near "$(pixel "$timers" $((dy + 10)))" "#FF5A1F" || fail "no Timers-coloured circle under the Timers button"
dark "$(dock_x 0)" $((dy + 10)) || fail "Home's button still sits on the circle"
[ "$(last_tool)" = "timers" ] || fail "the last tool stored is $(last_tool), not timers"
save_shot "$tour/open-panel-dock-switched.png"
# Closed by the chord while the pointer is still inside: leaving first
# would start the hover close, and a chord that came after it would open
# the panel again.
toggle
wait_until 3 panel_closed || fail "the panel did not close"
move_to $((cx + 600)) $((height - 100))
toggle
wait_until 3 panel_open || fail "the panel did not open again"
sleep 0.6
shot
near "$(pixel "$timers" $((dy + 10)))" "#FF5A1F" || fail "the panel did not reopen on Timers"
echo "dock: a click switched to Timers, stored and shown again on reopening"
stop_app

# --- The open panel with its dock under every look ---
shots=()
for look in minimal playful neon; do
  defaults "$look" home
  start_app
  toggle
  wait_until 3 panel_open || fail "the panel did not open under the $look look"
  sleep 0.8
  # Hover a button so the lifted state shows too.
  move_to "$(dock_x 4)" "$dy"
  sleep 0.5
  shot
  save_shot "$tour/open-panel-$look.png"
  shots+=("$tour/open-panel-$look.png")
  case $look in
    minimal) near "$(pixel "$(dock_x 0)" $((dy + 10)))" "#FFFFFF" || fail "minimal: Home's circle is not white" ;;
  esac
  move_to $((cx + 600)) $((height - 100))
  stop_app
done
echo "screenshots: ${shots[*]} $tour/open-panel-dock-switched.png"
