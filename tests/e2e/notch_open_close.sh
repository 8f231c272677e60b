#!/usr/bin/env bash
# The notch on a real X display: it opens after the hover delay, closes
# 0.4 s after the pointer leaves, opens by click in click mode and closes on
# a click outside and on Escape. Screenshots go to the tour folder.
# Usage: notch_open_close.sh QUORVEL_BINARY TOUR_DIR (inside the session harness)
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x
bin=$1
tour=$2
mkdir -p "$tour"
rm -f "$tour/notch-failure.png"
failure_shot=notch-failure.png
# shellcheck source=lib/screen.bash
source "$(dirname "$0")/lib/screen.bash"

# --- Hover mode (the default) ---
move_to $((cx + 500)) 600
start_app
shot
grey "$cx" 120 || fail "the panel is open at start"
grey $((cx - 400)) 5 || fail "the desktop beside the notch is hidden"
save_shot "$tour/notch-closed.png"

t0=$(now)
move_to "$cx" 5
wait_until 10 panel_open || fail "resting on the notch did not open the panel"
opened_after=$(elapsed "$t0")
at_least "$opened_after" 0.15 || fail "the panel opened after $opened_after s, before the hover delay"
sleep 0.6
shot
dark "$cx" 120 || fail "the open panel is not drawn"
grey 20 20 || fail "the desktop around the panel is hidden"
save_shot "$tour/notch-open.png"

move_to "$cx" 250 # inside the panel: it stays open
sleep 0.8
panel_open || fail "the panel closed with the pointer inside it"

t0=$(now)
move_to "$cx" $((height - 100))
sleep 0.15
shot
checked_at=$(elapsed "$t0")
if ! at_least "$checked_at" 0.35; then
  dark "$cx" 120 || fail "the panel closed before 0.4 s ($checked_at s)"
fi
wait_until 10 panel_closed || fail "the panel did not close after the pointer left"
closed_after=$(elapsed "$t0")
at_least "$closed_after" 0.4 || fail "the panel closed after $closed_after s, before 0.4 s"
echo "hover: opened after $opened_after s, closed $closed_after s after leaving"

# --- Escape closes a panel that the pointer opened (no focus taken) ---
move_to "$cx" 5
wait_until 10 panel_open || fail "the panel did not open again"
move_to "$cx" 250
xdotool key Escape
wait_until 10 panel_closed || fail "Escape did not close the panel"
sleep 0.5
panel_open && fail "the panel came back after Escape"
echo "escape: closed"
stop_app

# --- Click mode, set in the defaults file before start ---
mkdir -p "$XDG_CONFIG_HOME/Quorvel"
cat >"$XDG_CONFIG_HOME/Quorvel/defaults.json" <<'JSON'
{ "openMode": { "type": "string", "value": "click" } }
JSON
move_to $((cx + 500)) 600
start_app
move_to "$cx" 5
sleep 1
panel_open && fail "the pointer alone opened the panel in click mode"
save_shot "$tour/notch-click-hover.png"
xdotool click 1
wait_until 10 panel_open || fail "a click on the notch did not open the panel"
move_to "$cx" $((height - 100))
sleep 1
panel_open || fail "the panel closed without a click in click mode"
xdotool click 1
wait_until 10 panel_closed || fail "a click outside did not close the panel"
echo "click mode: opened by click, closed by a click outside"
stop_app
echo "screenshots: $tour/notch-closed.png $tour/notch-open.png $tour/notch-click-hover.png"
