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
work=$(mktemp -d)
app=""
stop_app() {
  if [ -n "$app" ]; then
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=""
  fi
}
trap 'stop_app; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/app.log" ] && sed 's/^/  app: /' "$work/app.log" >&2
  [ -f "$work/screen.miff" ] && save_shot "$tour/notch-failure.png"
  exit 1
}

read -r width height < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2]; exit }')
cx=$((width / 2))

# xdotool's absolute move is a pointer warp, which no input device reports;
# the one-pixel step after it is real motion, as a mouse would make.
move_to() { xdotool mousemove $(($1 - 1)) "$2" mousemove_relative 1 0; }

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }
at_least() { awk -v v="$1" -v m="$2" 'BEGIN { exit !(v >= m) }'; }

shot() { import -window root "$work/screen.miff"; }
save_shot() { convert "$work/screen.miff" "$1"; }
# The colour of a pixel of the last screenshot, as #RRGGBB.
pixel() { convert "$work/screen.miff" -crop "1x1+$1+$2" -depth 8 txt:- | awk 'NR == 2 { print $3 }'; }
# Black or nearly (the panel's glow lightens it a little).
dark() {
  local c
  c=$(pixel "$1" "$2")
  [ "$((16#${c:1:2}))" -lt 48 ] && [ "$((16#${c:3:2}))" -lt 48 ] && [ "$((16#${c:5:2}))" -lt 48 ]
}
grey() { [ "$(pixel "$1" "$2")" = "#808080" ]; }

# The panel is open when the desktop below the closed notch is covered.
panel_open() { shot && dark "$cx" 120; }
panel_closed() { shot && grey "$cx" 120; }
notch_shown() { shot && [ "$(pixel "$cx" 5)" = "#000000" ]; }

wait_until() { # seconds condition...
  local limit=$1
  shift
  local start
  start=$(now)
  until "$@"; do
    at_least "$(elapsed "$start")" "$limit" && return 1
    sleep 0.02
  done
}

start_app() {
  "$bin" >"$work/app.log" 2>&1 &
  app=$!
  wait_until 15 notch_shown || fail "the closed notch never appeared"
}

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
