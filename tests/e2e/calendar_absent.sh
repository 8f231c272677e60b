#!/usr/bin/env bash
# A desktop without Evolution Data Server (the harness's bus cannot start
# it): with the user's consent on, Home's Today card and the Calendar say
# "No calendar service" rather than showing an empty day and month.
# Usage (inside the session harness, QUORVEL_SESSION_NO_CALENDAR=1):
# calendar_absent.sh QUORVEL_BINARY TOUR_DIR
set -euo pipefail
bin=$1
tour=$2
out="$tour/calendar"
mkdir -p "$out"
failure_shot="calendar/e2e-absent-failed.png"
: "${HOME:?}" "${XDG_CONFIG_HOME:?}"
source "$(dirname "$0")/lib/screen.bash"

activatable=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.ListActivatableNames)
if grep -q "org.gnome.evolution.dataserver" <<<"$activatable"; then
  fail "this bus can start Evolution Data Server; run with QUORVEL_SESSION_NO_CALENDAR=1"
fi

mkdir -p "$XDG_CONFIG_HOME/Quorvel"
cat >"$XDG_CONFIG_HOME/Quorvel/defaults.json" <<'JSON'
{"lastTool": {"type": "string", "value": "home"},
 "calendar.access": {"type": "string", "value": "granted"},
 "reminders.access": {"type": "string", "value": "granted"},
 "homeWidgets": {"type": "array", "value": ["today", "timer"]}}
JSON
hook="$work/hook"
mkdir -p "$hook"
export QUORVEL_TEST_HOOK_DIR="$hook"
texts="$hook/visible-texts.txt"
has_text() { [ -f "$texts" ] && grep -qF -- "$1" "$texts"; }
click_line() { # clicks the centre of the first visible widget whose line starts with $1
  local place x y w h
  place=$(awk -v p="$1" 'index($0, p) == 1' "$texts" | head -1 |
    sed -n 's/.*	@\([0-9-]*\),\([0-9-]*\),\([0-9]*\),\([0-9]*\)$/\1 \2 \3 \4/p')
  [ -n "$place" ] || { cat "$texts" >&2; fail "no '$1' on screen"; }
  read -r x y w h <<<"$place"
  move_to $((x + w / 2)) $((y + h / 2))
  sleep 0.2
  xdotool click 1
}

start_app
opened=""
for _ in 1 2 3; do
  move_to "$cx" 5
  if wait_until 8 has_text "Timer	"; then opened=1; break; fi
  move_to $((cx + 500)) 600
  sleep 0.5
done
[ -n "$opened" ] || { cat "$texts" >&2 || true; fail "Home did not open"; }
move_to "$cx" 150
wait_until 10 has_text "Today	No calendar service. Check Evolution Data Server." ||
  { cat "$texts" >&2; fail "the Today card does not say the calendar service is missing"; }
has_text "No more events today" && fail "the Today card claims an empty day"
sleep 1
shot
save_shot "$out/e2e-home-no-service.png"
echo "calendar_absent: the Today card says No calendar service"

click_line "Calendar	"
wait_until 8 has_text "No calendar service" ||
  { cat "$texts" >&2; fail "the Calendar does not say the calendar service is missing"; }
has_text "Next month	" && fail "the Calendar shows an empty month"
sleep 1
shot
save_shot "$out/e2e-calendar-no-service.png"
echo "calendar_absent: the Calendar says No calendar service"
