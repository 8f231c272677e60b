#!/usr/bin/env bash
# The panel from the keyboard alone, with real keys through X: the dock
# walked from the hot key (Home, then Right and Space eighteen times) ends on
# Mirror and types nothing into the note or the teleprompter's script;
# Weather's "Which one?" list after "London" and Return is reached with Tab,
# and Space on "London — Ontario, Canada" stores London, Ontario (the city
# search reads libgweather's offline database); the teleprompter opened by
# the hot key plays on Space and its script scrolls.
# Usage (inside the session harness): keyboard_panel.sh QUORVEL_BINARY TOUR_DIR
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x
bin=$1
tour=$2
out="$tour/keyboard"
mkdir -p "$out"
: "${HOME:?}" "${XDG_CONFIG_HOME:?}" "${XDG_DATA_HOME:?}"

name=keyboard_panel
# shellcheck source=lib/hook_texts.bash
source "$(dirname "$0")/lib/hook_texts.bash"
# shellcheck source=lib/serve_file.bash
source "$(dirname "$0")/lib/serve_file.bash"

keyboard="$hook/keyboard.txt"
# The control with the keyboard is the one named $1.
focus_is() { [ -f "$keyboard" ] && awk -F'\t' -v n="$1" '$1 == n { found = 1 } END { exit !found }' "$keyboard"; }
focus_name() { if [ -f "$keyboard" ]; then cut -f1 "$keyboard"; fi; }
# The keyboard is seen on a control other than the one named $1.
focus_left() { [ "$(focus_name)" != "$1" ]; }
hot_key() { xdotool key ctrl+alt+super+space; }
# The open panel shows the dock's plus button.
panel_shows() { has_line "^Pick tools	"; }

# Starts the app with the defaults $1 and opens the panel with the hot key,
# which the app binds once its closed notch is on screen.
open_by_hot_key() {
  mkdir -p "$(dirname "$defaults")"
  printf '%s\n' "$1" >"$defaults"
  launch_app
  wait_tenths 150 test -f "$texts" || fail "the app never showed its notch"
  move_to $((cx + 500)) 600
  local opened=""
  for _ in 1 2 3 4 5; do
    sleep 1
    hot_key
    if wait_tenths 30 panel_shows; then opened=1; break; fi
  done
  [ -n "$opened" ] || fail "the hot key never opened the panel"
  sleep 1
}

stored_text() { # the stored string of key $1, or nothing
  python3 -c 'import json,sys; v=json.load(open(sys.argv[1])).get(sys.argv[2],{}).get("value"); print(v if isinstance(v,str) else "")' "$defaults" "$1"
}

# --- The dock walk ---
note="$XDG_DATA_HOME/Quorvel/note.txt"
mkdir -p "$(dirname "$note")"
chmod 700 "$(dirname "$note")"
printf 'Ideas for the weekend:\n- a walk by the river' >"$note"
chmod 600 "$note"
note_before=$(sha256sum "$note")
script="Good morning, everyone. Today we look at the spring release."
open_by_hot_key "{\"lastTool\": {\"type\": \"string\", \"value\": \"home\"},
 \"teleprompter.script\": {\"type\": \"string\", \"value\": \"$script\"}}"
wait_tenths 30 focus_is "Home" || fail "the hot key did not put the keyboard on Home's dock button (on '$(focus_name)')"
xdotool key Home
for _ in $(seq 18); do
  xdotool key Right
  sleep 0.1
  xdotool key space
  sleep 0.35
done
wait_tenths 50 test "$(stored_text lastTool)" = mirror || fail "the walk ended on $(stored_text lastTool), not Mirror"
focus_is "Mirror" || fail "the keyboard left the dock during the walk (on '$(focus_name)')"
[ "$(sha256sum "$note")" = "$note_before" ] || fail "the walk typed into the note: $(cat "$note")"
[ "$(stored_text teleprompter.script)" = "$script" ] || fail "the walk typed into the script: '$(stored_text teleprompter.script)'"
shoot_top 900 330 "$out/e2e-dock-walk.png"
stop_app
echo "keyboard_panel: the dock walk ends on Mirror, note and script untouched"

# --- Weather's namesakes ---
fixture="$(cd "$(dirname "$0")/.." && pwd)/fixtures/weather/oslo-compact.json"
serve_file "$fixture"
place_name() { python3 -c 'import json,sys; v=json.load(open(sys.argv[1])).get("weather.place",{}).get("value"); print(v.get("name","") if isinstance(v,dict) else "")' "$defaults"; }
place_is() { [ "$(place_name)" = "$1" ]; }

open_by_hot_key "{\"lastTool\": {\"type\": \"string\", \"value\": \"weather\"},
 \"weather.baseURL\": {\"type\": \"string\", \"value\": \"http://127.0.0.1:$port\"}}"
wait_for 50 "e.g. Istanbul" || fail "Weather did not ask for a city"
xdotool key Tab
wait_tenths 30 focus_is "e.g. Istanbul" || fail "Tab from the dock did not reach the city field (on '$(focus_name)')"
xdotool type --delay 40 "London"
xdotool key Return
wait_for 100 "London — Ontario, Canada" || fail "London did not offer London, Ontario"
sleep 0.5
reached=""
for _ in $(seq 12); do
  # The hook writes the focus a moment later: each Tab is waited for until
  # the keyboard is seen on its next control, so Space goes where it is.
  before=$(focus_name)
  xdotool key Tab
  wait_tenths 30 focus_left "$before" || fail "Tab did not move the keyboard from '$before'"
  if focus_is "London — Ontario, Canada"; then reached=1; break; fi
done
[ -n "$reached" ] || fail "Tab never reached London — Ontario, Canada"
shoot_top 900 330 "$out/e2e-london-by-keyboard.png"
xdotool key space
wait_tenths 100 place_is "London, Ontario" || fail "Space did not pick London, Ontario (stored: $(place_name))"
stop_app
echo "keyboard_panel: Tab reaches London — Ontario, Canada and Space stores London, Ontario"

# --- The teleprompter opened by the hot key ---
long=$(printf 'Line %s of the speech, read slowly. ' $(seq 1 60))
open_by_hot_key "{\"lastTool\": {\"type\": \"string\", \"value\": \"teleprompter\"},
 \"teleprompter.script\": {\"type\": \"string\", \"value\": \"$long\"}}"
wait_for 50 "Play	" || fail "the teleprompter did not show its stage"
# The panel's entrance over before the picture, so only scrolling moves it.
settled 10 || fail "the stage never came to rest"
shoot_top 900 330 "$work/before.png"
xdotool key space
wait_for 30 "Pause	" || fail "Space did not play the stage (the keyboard is on '$(focus_name)')"
# The script scrolls: a picture of the stage moves away from the one before
# (waited for, so a slow machine only takes longer). compare exits 1 when
# the pictures differ; its count is what is checked.
changed=""
scrolled() {
  shoot_top 900 330 "$out/e2e-teleprompter-playing.png"
  changed=$(compare -metric AE "$work/before.png" "$out/e2e-teleprompter-playing.png" null: 2>&1; echo)
  [ "${changed%% *}" -gt 500 ] 2>/dev/null
}
wait_tenths 100 scrolled || fail "the script did not scroll (pixels changed: $changed)"
xdotool key space
wait_for 30 "Play	" || fail "Space did not pause the stage"
stop_app
echo "keyboard_panel: the hot key's teleprompter plays and pauses on Space"
