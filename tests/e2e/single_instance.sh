#!/usr/bin/env bash
# One Quorvel per session: a second start hands its URL to the running one
# and ends at once with status 0, leaving one notch window; a call to Toggle
# on the app's bus name opens and closes the notch, as a desktop shortcut
# bound to it would.
# Usage: single_instance.sh QUORVEL_BINARY TOUR_DIR (inside the session harness)
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x
bin=$1
tour=$2
mkdir -p "$tour"
failure_shot=single-instance-failure.png
# shellcheck source=lib/screen.bash
source "$(dirname "$0")/lib/screen.bash"

export QUORVEL_TEST_HOOK_DIR="$work/hook"
mkdir -p "$QUORVEL_TEST_HOOK_DIR"
urls="$QUORVEL_TEST_HOOK_DIR/received-urls.txt"
url='quorvel://oauth/callback?code=e2e-code&state=s1'

# Mapped windows only: the toolkit keeps an unmapped leader window of the same name.
notch_windows() { xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null | wc -l; }
owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:app.quorvel.Quorvel 2>/dev/null |
    awk '/uint32/ { print $2 }'
}
toggle() {
  dbus-send --session --print-reply --dest=app.quorvel.Quorvel /app/quorvel app.quorvel.Quorvel.Toggle \
    >/dev/null || fail "Toggle was not answered"
}

move_to $((cx + 500)) 600
start_app
[ "$(owner)" = "$app" ] || fail "the first start does not own app.quorvel.Quorvel (owner: $(owner))"
[ "$(notch_windows)" -eq 1 ] || fail "expected one notch window, found $(notch_windows)"

# --- A second start with a URL: hands it over, ends with 0 ---
t0=$(now)
set +e
timeout 20 "$bin" --unknown-flag "$url" >"$work/second.log" 2>&1
status=$?
set -e
took=$(elapsed "$t0")
[ "$status" -eq 0 ] || { sed 's/^/  second: /' "$work/second.log" >&2; fail "the second start ended with $status"; }
at_least 5 "$took" || fail "the second start took $took s"
wait_until 5 test -s "$urls" || fail "the first start never received the URL"
[ "$(cat "$urls")" = "$url" ] || fail "the first start received '$(cat "$urls")'"
grep -q "1 URL(s) handed over" "$work/app.log" || fail "the hand-over was not logged"
grep -q "e2e-code" "$work/app.log" && fail "the URL's code was written to the log"
kill -0 "$app" || fail "the first start ended"
sleep 0.5
[ "$(notch_windows)" -eq 1 ] || fail "after the second start there are $(notch_windows) notch windows"
echo "second start: handed over its URL and ended with 0 after $took s"

# A second start without URLs ends the same way and delivers nothing.
timeout 20 "$bin" >"$work/third.log" 2>&1 || fail "a second start without URLs did not end with 0"
[ "$(wc -l <"$urls")" -eq 1 ] || fail "a start without URLs delivered something"
[ "$(notch_windows)" -eq 1 ] || fail "there are $(notch_windows) notch windows"

# --- Toggle over D-Bus ---
grey "$cx" 120 || fail "the panel is open before Toggle"
toggle
wait_until 5 panel_open || fail "Toggle did not open the notch"
save_shot "$tour/single-instance-toggled.png"
toggle
wait_until 5 panel_closed || fail "Toggle did not close the notch"
echo "toggle: opened and closed over D-Bus"

# --- The name is free again once the first start quits ---
stop_app
[ -z "$(owner)" ] || fail "the name is still owned after the first start ended"
start_app
[ "$(owner)" = "$app" ] || fail "a new start after the first ended does not own the name"
stop_app
echo "screenshots: $tour/single-instance-toggled.png"
