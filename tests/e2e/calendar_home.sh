#!/usr/bin/env bash
# Calendar and Home end to end: events and a task are written into the
# session's own Evolution Data Server by another client (through its
# introspection bindings), the user's consent is on, and the Calendar tool
# lists today's events with a Join button for the call; then Home's Today
# card names the next two events and its Timer card waits for a session.
# Usage (inside the session harness): calendar_home.sh QUORVEL_BINARY TOUR_DIR
set -euo pipefail
bin=$1
tour=$2
out="$tour/calendar"
mkdir -p "$out"
failure_shot="calendar/e2e-failed.png"
: "${HOME:?}" "${XDG_CONFIG_HOME:?}"
source "$(dirname "$0")/lib/screen.bash"

# The events must fall on today's card, so the run takes a time zone whose
# local time is late morning now, at any hour of the day: a zone hours
# ahead of UTC is written Etc/GMT-N.
utc_hour=$((10#$(date -u +%H)))
ahead=$((11 - utc_hour))
if [ "$ahead" -gt 0 ]; then export TZ="Etc/GMT-$ahead"
elif [ "$ahead" -lt 0 ]; then export TZ="Etc/GMT+$((-ahead))"
else export TZ=UTC; fi
local_hour=$((10#$(date +%H)))
[ "$local_hour" -ge 11 ] && [ "$local_hour" -le 12 ] || fail "could not place the run in late morning (TZ=$TZ, $local_hour h)"

# Seed: a call in five minutes, lunch in two hours, one open task.
/usr/bin/python3 - <<'PY'
import time
import gi
gi.require_version('ECal', '2.0')
gi.require_version('EDataServer', '1.2')
gi.require_version('ICalGLib', '3.0')
from gi.repository import ECal, EDataServer, ICalGLib

registry = EDataServer.SourceRegistry.new_sync(None)
def client(source, kind):
    return ECal.Client.connect_sync(source, kind, 4294967295, None)
events = client(registry.ref_builtin_calendar(), ECal.ClientSourceType.EVENTS)
tasks = client(registry.ref_builtin_task_list(), ECal.ClientSourceType.TASKS)
def stamp(t):
    return time.strftime('%Y%m%dT%H%M%SZ', time.gmtime(t))
now = int(time.time()) // 60 * 60
def event(uid, title, start, end, extra=''):
    text = ('BEGIN:VEVENT\r\nUID:%s\r\nSUMMARY:%s\r\nDTSTART:%s\r\nDTEND:%s\r\n%sEND:VEVENT\r\n'
            % (uid, title, stamp(start), stamp(end), extra))
    events.create_object_sync(ICalGLib.Component.new_from_string(text), ECal.OperationFlags.NONE, None)
event('e2e-sync', 'Design sync', now + 300, now + 2100,
      'DESCRIPTION:Join with Google Meet: https://meet.google.com/abc-defg-hij\r\n')
event('e2e-lunch', 'Lunch with Sam', now + 7200, now + 9000)
tasks.create_object_sync(ICalGLib.Component.new_from_string(
    'BEGIN:VTODO\r\nUID:e2e-task\r\nSUMMARY:Book the flights\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n'),
    ECal.OperationFlags.NONE, None)
PY

mkdir -p "$XDG_CONFIG_HOME/Quorvel"
defaults() {
  cat >"$XDG_CONFIG_HOME/Quorvel/defaults.json" <<JSON
{"lastTool": {"type": "string", "value": "$1"},
 "calendar.access": {"type": "string", "value": "granted"},
 "reminders.access": {"type": "string", "value": "granted"},
 "homeWidgets": {"type": "array", "value": ["today", "timer"]}}
JSON
}
hook="$work/hook"
mkdir -p "$hook"
export QUORVEL_TEST_HOOK_DIR="$hook"
texts="$hook/visible-texts.txt"
has_text() { [ -f "$texts" ] && grep -qF -- "$1" "$texts"; }
open_panel() {
  for _ in 1 2 3; do
    move_to "$cx" 5
    if wait_until 8 has_text "$1"; then move_to "$cx" 150; return 0; fi
    move_to $((cx + 500)) 600
    sleep 0.5
  done
  return 1
}

defaults calendar
start_app
open_panel "Design sync" || { cat "$texts" >&2 || true; fail "the Calendar did not list the seeded events"; }
wait_until 5 has_text "Lunch with Sam" || fail "the second event is missing"
wait_until 5 has_text "Join on Meet" || fail "no join button for the call"
grep -F -e "Design sync" -e "Lunch with Sam" -e "Join on" "$texts" | cut -f1,2
sleep 1
shot
save_shot "$out/e2e-calendar.png"
echo "calendar_home: the Calendar lists the seeded events"

# The Calendar goes to next month, and the panel to Home: the Today card
# still shows today, with the call's Join button.
this_month=$(date +"%B %Y")
next_month=$(date -d "$(date +%Y-%m-15) +1 month" +"%B %Y")
has_text "$this_month	" || { cat "$texts" >&2; fail "the month card does not name $this_month"; }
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
click_line "Next month	"
wait_until 5 has_text "$next_month	" || { cat "$texts" >&2; fail "the Calendar did not move to $next_month"; }
click_line "Home	"
wait_until 8 has_text "Today	Design sync, Lunch with Sam" ||
  { cat "$texts" >&2; fail "after the Calendar showed $next_month, the Today card lost today's events"; }
wait_until 5 has_text "Join on Meet" || { cat "$texts" >&2; fail "the Today card lost the call's Join button"; }
sleep 1
shot
save_shot "$out/e2e-home-after-next-month.png"
echo "calendar_home: Home's Today card keeps today while the Calendar shows $next_month"

stop_app
defaults home
rm -f "$texts"
start_app
open_panel "Timer	" || { cat "$texts" >&2 || true; fail "Home did not show its Timer card"; }
wait_until 5 has_text "Today	Design sync, Lunch with Sam" || { cat "$texts" >&2; fail "the Today card does not name the events"; }
has_text "Timer	25:00, Start a focus session" || fail "the Timer card is not waiting for a session"
sleep 1
shot
save_shot "$out/e2e-home.png"
echo "calendar_home: Home's Today and Timer cards show them"
