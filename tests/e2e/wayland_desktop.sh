#!/usr/bin/env bash
# On a Wayland desktop (a headless weston with Xwayland, started by the
# harness with QUORVEL_SESSION_WAYLAND=1) Quorvel comes up by itself as an
# X11 window on Xwayland, and follows the pointer over its own window: in
# hover mode resting on the notch opens the panel and leaving it closes it;
# in click mode a click opens it and leaving the window with the button up
# stands for the click outside that Xwayland never reports. A desktop
# shortcut's command (gdbus calling Toggle on the app's bus name, as the
# README tells GNOME users to bind it) opens and closes the notch.
# weston's shell places X11 windows itself, so the notch is found through
# its window, never by the screen's top centre. Every move is relative
# (XTEST motion): an absolute move is a pointer warp, which this Xwayland
# aborts on when the compositor's seat has no pointer device.
# Usage: wayland_desktop.sh QUORVEL_BINARY TOUR_DIR (inside the session harness)
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x
bin=$1

[ -n "${WAYLAND_DISPLAY:-}" ] || { echo "FAIL: not inside a Wayland session (QUORVEL_SESSION_WAYLAND)" >&2; exit 1; }
[ -z "${QT_QPA_PLATFORM:-}" ] || { echo "FAIL: QT_QPA_PLATFORM is set for the test" >&2; exit 1; }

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
  [ -f "$texts" ] && sed 's/^/  shown: /' "$texts" >&2
  exit 1
}

export QUORVEL_TEST_HOOK_DIR="$work/hook"
mkdir -p "$QUORVEL_TEST_HOOK_DIR"
texts="$QUORVEL_TEST_HOOK_DIR/visible-texts.txt"

now() { date +%s.%N; }
at_least() { awk -v v="$1" -v m="$2" 'BEGIN { exit !(v >= m) }'; }
wait_until() { # seconds condition...
  local limit=$1 start
  shift
  start=$(now)
  until "$@"; do
    at_least "$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')" "$limit" && return 1
    sleep 0.05
  done
}
# The open panel's header offers to keep it open.
panel_open() { [ -f "$texts" ] && grep -q "^Keep open	" "$texts"; }
panel_closed() { [ -f "$texts" ] && ! grep -q "^Keep open	" "$texts"; }

move_to() {
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  xdotool mousemove_relative -- $(($1 - X)) $(($2 - Y))
}

notch_window() { xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null | head -n1; }
has_window() { [ -n "$(notch_window)" ]; }

start_app() {
  "$bin" >"$work/app.log" 2>&1 &
  app=$!
  wait_until 20 has_window || fail "no Quorvel window appeared on the X display $DISPLAY"
  win=$(notch_window)
  # Where the compositor put it, in the X server's coordinates; the notch
  # hangs from the window's top centre.
  eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/ { print "wx=" $4 } /Absolute upper-left Y/ { print "wy=" $4 } /Width:/ { print "ww=" $2 }')"
  notch_x=$((wx + ww / 2))
  notch_y=$((wy + 4))
  wait_until 10 panel_closed || fail "the notch did not come up closed"
}

mkdir -p "$XDG_CONFIG_HOME/Quorvel"
# --- Hover mode (the default) ---
move_to 200 900
start_app
grep -q "on Xwayland" "$work/app.log" || fail "the application did not say it runs on Xwayland"
echo "window $win at $wx,$wy (width $ww) on $DISPLAY, compositor socket $WAYLAND_DISPLAY"

move_to "$notch_x" "$notch_y"
move_to $((notch_x + 2)) "$notch_y"
wait_until 5 panel_open || fail "resting on the notch did not open the panel"
echo "hover: opened"
move_to 200 900
wait_until 5 panel_closed || fail "leaving the open panel did not close it"
echo "hover: closed after leaving"
# Back over the notch and away before the delay runs out: no opening.
move_to "$notch_x" "$notch_y"
move_to 200 900
sleep 1
panel_closed || fail "a pass over the notch shorter than the hover delay opened it"

# --- Toggle from a desktop shortcut, with the pointer elsewhere ---
toggle() {
  gdbus call --session --dest app.quorvel.Quorvel --object-path /app/quorvel \
    --method app.quorvel.Quorvel.Toggle >/dev/null || fail "Toggle was not answered"
}
toggle
wait_until 5 panel_open || fail "Toggle did not open the notch"
sleep 1
panel_open || fail "the toggled panel closed by itself while the pointer was elsewhere"
toggle
wait_until 5 panel_closed || fail "Toggle did not close the notch"
echo "toggle: opened and closed through gdbus"
stop_app

# --- Click mode ---
echo '{"openMode": {"type": "string", "value": "click"}}' >"$XDG_CONFIG_HOME/Quorvel/defaults.json"
start_app
move_to "$notch_x" "$notch_y"
sleep 1
panel_closed || fail "in click mode resting on the notch opened it"
xdotool click 1
wait_until 5 panel_open || fail "a click on the notch did not open the panel"
echo "click: opened"
# Still inside the window: no closing.
move_to "$notch_x" $((notch_y + 60))
sleep 1
panel_open || fail "moving inside the panel closed it in click mode"
move_to 200 900
wait_until 5 panel_closed || fail "leaving the window in click mode did not count as a click outside"
echo "click: closed once the pointer left the window"
stop_app
