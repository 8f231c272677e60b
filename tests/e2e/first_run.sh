#!/usr/bin/env bash
# The first run end to end: a first launch opens the onboarding window in
# front, 760 × 540; the welcome film plays and "Get started" comes only
# after it ends, while the real notch opens and closes 1.6 s later; Your
# computer writes the open mode; Return moves on; "Essentials" writes the
# hidden tools; the Agents step's switch writes the real hook (an invalid
# settings file is left untouched, with the message) and "Send a test"
# drops a card; the calendars read "Allowed" with the session's calendar
# service;
# the last step's Return closes the window, records the onboarding and
# opens the notch on Home with its hint; a relaunch shows no window. Then an
# update from 1.0.1 shows What's New with only the newer notes, about 1.2 s
# after the launch.
# Usage: first_run.sh QUORVEL_BINARY TOUR_DIR (inside the session harness)
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x
bin=$1
tour=$2
mkdir -p "$tour/firstrun"
failure_shot=first-run-failure.png
export E2E_MEETS_FIRST_RUN=1
# shellcheck source=lib/screen.bash
source "$(dirname "$0")/lib/screen.bash"

defaults="$XDG_CONFIG_HOME/Quorvel/defaults.json"
rm -f "$defaults"
value_of() {
  python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); v=d.get(sys.argv[2],{}).get("value",""); print(json.dumps(v) if isinstance(v,(list,bool)) else v)' \
    "$defaults" "$1"
}

# The welcome film is the one the build made, beside the binaries; the
# Claude Code settings file starts out as something that is not JSON.
[ -s "$(dirname "$bin")/Welcome.webm" ] || fail "the build made no welcome film beside $bin"
mkdir -p "$XDG_DATA_HOME/quorvel" "$HOME/.claude"
printf 'not json {\n' >"$HOME/.claude/settings.json"
cp "$HOME/.claude/settings.json" "$HOME/claude-before.json"
mode_of() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get("openMode",{}).get("value",""))' "$defaults"; }

# shellcheck source=lib/visible_texts.bash
source "$(dirname "$0")/lib/visible_texts.bash"
window_id() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
active_name() { xdotool getactivewindow getwindowname 2>/dev/null || true; }

move_to $((cx + 600)) $((height - 100))
start_app
wait_until 10 bash -c "xdotool search --onlyvisible --name '^Welcome to Quorvel\$' >/dev/null" ||
  fail "the first launch showed no onboarding window"
win=$(window_id "Welcome to Quorvel")
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" = 760 ] && [ "$HEIGHT" = 540 ] || fail "the onboarding window is ${WIDTH}x${HEIGHT}, not 760x540"
wait_until 5 bash -c "[ \"\$(xdotool getactivewindow getwindowname 2>/dev/null)\" = 'Welcome to Quorvel' ]" ||
  fail "the onboarding window is not the active window (active: $(active_name))"
# Welcome: the film plays; "Get started" only once it has ended, and then
# the notch opens on Home and closes again 1.6 s later.
wait_until 5 has_line $'^Skip setup\t' || fail "the first step is not the welcome"
has_line $'^Get started\t' && fail "Get started showed while the film plays"
shot && save_shot "$tour/firstrun/e2e-welcome-film-start.png"
wait_until 30 has_line $'^Get started\t' || fail "Get started never came after the film"
wait_until 3 panel_open || fail "the notch did not open when the film ended"
opened=$(now)
shot && save_shot "$tour/firstrun/e2e-welcome-film.png"
wait_until 4 panel_closed || fail "the notch did not close after the demonstration"
closed_after=$(elapsed "$opened")
at_least "$closed_after" 1.1 || fail "the notch closed after ${closed_after}s, not 1.6 s"
[ "$(value_of lastTool)" = "home" ] || fail "the demonstration did not switch to Home ($(value_of lastTool))"

# Your computer: the floating notch; Click then Hover write the open mode.
xdotool key Return
wait_until 5 has_line $'^How Quorvel opens\t' || fail "Return did not move on to Your computer"
has_line $'^Detected: no notch, floating notch drawn\t' || fail "the floating notch is not reported"
settled || fail "the screen did not settle"
read -r kx ky < <(centre_of $'^Click: Click the notch')
click_at "$kx" "$ky"
wait_until 5 bash -c "[ \"\$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get(\"openMode\",{}).get(\"value\",\"\"))' '$defaults')\" = click ]" ||
  fail "Click mode did not write openMode"
shot && save_shot "$tour/firstrun/e2e-your-computer.png"
read -r hx hy < <(centre_of $'^Hover: Move the pointer')
click_at "$hx" "$hy"
wait_until 5 bash -c "[ \"\$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get(\"openMode\",{}).get(\"value\",\"\"))' '$defaults')\" = hover ]" ||
  fail "Hover did not write openMode back ($(mode_of))"

# Back to Welcome: the film stands on its last frame with "Get started"
# at once, and no second demonstration.
xdotool key ctrl+Left
wait_until 3 has_line $'^Get started\t' || fail "Back to Welcome did not offer Get started at once"
sleep 1.5
shot && save_shot "$tour/firstrun/e2e-welcome-film-back.png"
panel_closed || fail "Back to Welcome ran the demonstration again"
xdotool key Return
wait_until 5 has_line $'^How Quorvel opens\t' || fail "Return did not move on from Welcome again"
sleep 0.5

xdotool key Return
wait_until 5 has_line $'^Pick a look\t' || fail "the step after Your computer is not the look"
settled || fail "the screen did not settle"
shot && save_shot "$tour/firstrun/e2e-look.png"

# Return moves on to the tools.
xdotool key Return
wait_until 5 has_line $'^Your tools\t' || fail "Return did not move on to the Tools step"
wait_until 5 has_line $'^19 of 19 on\t' || fail "the Tools step does not count 19 of 19 on"
settled || fail "the screen did not settle"
read -r ex ey < <(centre_of $'^Essentials\t')
click_at "$ex" "$ey"
wait_until 5 has_line $'^9 of 19 on\t' || fail "Essentials did not leave 9 of 19 on"
hidden=$(python3 -c 'import json,sys; print(" ".join(sorted(json.load(open(sys.argv[1]))["hiddenTools"]["value"])))' "$defaults")
[ "$hidden" = "ask converter emoji mirror quickNote reminders sales shortcuts stocks teleprompter todos" ] ||
  fail "Essentials stored the hidden tools [$hidden]"
shot && save_shot "$tour/firstrun/e2e-tools.png"

# Ctrl+Left goes back, Return twice reaches the last step.
xdotool key ctrl+Left
wait_until 5 has_line $'^Pick a look\t' || fail "Ctrl+Left did not go back"
xdotool key Return
wait_until 5 has_line $'^Your tools\t' || fail "Return did not move on again"
xdotool key Return
wait_until 5 has_line $'^Know when your agent is done\t' || fail "Return did not move on to the agents"
settled || fail "the screen did not settle"
# A settings file that is not JSON is left as it was, with the message.
read -r sx sy < <(centre_of $'^Claude Code alerts\t')
click_at "$sx" "$sy"
wait_until 5 has_line "isn't valid JSON, so Quorvel left it untouched." || fail "no message for the invalid settings file"
cmp -s "$HOME/.claude/settings.json" "$HOME/claude-before.json" || fail "the invalid settings file was changed"
has_line $'^Claude Code alerts\toff' || fail "the switch did not stay off"
shot && save_shot "$tour/firstrun/e2e-agents-invalid.png"
# With a readable file the switch writes the real hook.
printf '{}\n' >"$HOME/.claude/settings.json"
click_at "$sx" "$sy"
wait_until 5 has_line $'^Claude Code alerts\ton' || fail "the Claude Code switch did not turn on"
grep -q -- '--agent-event claude done' "$HOME/.claude/settings.json" || fail "the hook was not written"
has_line "isn't valid JSON" && fail "the message stayed after a good install"
read -r tx ty < <(centre_of $'^Send a test\t')
click_at "$tx" "$ty"
wait_until 5 has_line 'Claude Code finished' || fail "Send a test dropped no card"
shot && save_shot "$tour/firstrun/e2e-agents-test-card.png"

# Permissions: one Allow, and the session's calendar service answers.
xdotool key Return
wait_until 5 has_line $'^A few optional permissions\t' || fail "Return did not move on to the permissions"
settled || fail "the screen did not settle"
read -r ax ay < <(centre_of $'^Allow: Calendar & Reminders\t')
click_at "$ax" "$ay"
wait_until 15 has_line $'^Allowed\t' || fail "the calendars did not read Allowed with the calendar service"
shot && save_shot "$tour/firstrun/e2e-permissions.png"

xdotool key Return
wait_until 5 has_line $'^You.re all set\t' || fail "the last step did not show"
settled || fail "the screen did not settle"
shot && save_shot "$tour/firstrun/e2e-done.png"
[ "$(value_of didOnboard)" != "true" ] || fail "didOnboard was set before the end"

# Return presses "Open Quorvel". The hint is flashed 0.95 s later for
# 1.4 s: watched for from the press on, before the slower screen checks.
pressed=$(now)
xdotool key Return
wait_until 5 has_line 'Top centre of the screen opens it' || fail "the hint was not flashed"
flashed=$(elapsed "$pressed")
at_least "$flashed" 0.9 || fail "the hint came after ${flashed}s, before 0.95 s"
shot && save_shot "$tour/firstrun/e2e-hint.png"
[ -z "$(window_id "Welcome to Quorvel")" ] || fail "Return on the last step did not close the window"
[ "$(value_of didOnboard)" = "true" ] || fail "didOnboard is not true after the end"
panel_open || fail "the notch did not open after the onboarding"
[ "$(value_of lastTool)" = "home" ] || fail "the notch did not switch to Home ($(value_of lastTool))"
stop_app

# A relaunch shows no window.
rm -f "$hook/launch.txt"
start_app
# The launch records what it decided about its windows: once it is through,
# a window it did not decide on cannot come.
wait_until 10 grep -qx launched "$hook/launch.txt" || fail "the launch never finished"
grep -qx "onboarding shown" "$hook/launch.txt" && fail "the onboarding came back after it was finished"
grep -qx "whats-new none" "$hook/launch.txt" || fail "What's New was due without an update ($(cat "$hook/launch.txt"))"
[ -z "$(window_id "Welcome to Quorvel")" ] || fail "the onboarding came back after it was finished"
[ -z "$(window_id "What's New in Quorvel")" ] || fail "What's New showed without an update"
stop_app

# An update from 1.0.1: What's New after about 1.2 s, with only the newer notes.
python3 - "$defaults" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
d["whatsNew.lastSeen"] = {"type": "string", "value": "1.0.1"}
json.dump(d, open(sys.argv[1], "w"))
PY
rm -f "$texts"
started=$(now)
start_app
wait_until 10 bash -c "xdotool search --onlyvisible --name \"^What's New in Quorvel\\\$\" >/dev/null" ||
  fail "What's New did not show after the update"
took=$(elapsed "$started")
at_least "$took" 1.0 || fail "What's New showed after ${took}s, before 1.2 s"
wait_until 5 has_line $'^Version 1.0.2\t' || fail "What's New does not name 1.0.2"
has_line 'Version 1.0.1' && fail "What's New shows the 1.0.1 note too"
has_text "Keep Awake stops your computer" || fail "What's New lacks the 1.0.2 notes"
[ "$(value_of whatsNew.lastSeen)" != "1.0.1" ] || fail "the running version was not recorded"
settled || fail "the screen did not settle"
shot && save_shot "$tour/firstrun/e2e-whats-new.png"
wn=$(window_id "What's New in Quorvel")
xdotool key Return
wait_until 5 bash -c "! xdotool search --onlyvisible --name \"^What's New in Quorvel\\\$\" >/dev/null" ||
  fail "Return did not close What's New"
stop_app

# A film that cannot be played (one in the data folder comes first): the
# drawn welcome takes its place, and
# Return moves on within 3 s of the launch.
head -c 4000 /dev/urandom >"$XDG_DATA_HOME/quorvel/Welcome.webm"
python3 - "$defaults" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
d.pop("didOnboard", None)
json.dump(d, open(sys.argv[1], "w"))
PY
rm -f "$texts"
start_app
started=$(now)
wait_until 3 has_line $'^Twenty tools, right in your notch.\t' || fail "the drawn welcome did not replace a broken film"
xdotool key Return
wait_until 3 has_line $'^How Quorvel opens\t' || fail "Return did not move on from the drawn welcome"
took=$(elapsed "$started")
awk -v t="$took" 'BEGIN { exit !(t <= 3.5) }' || fail "moving on took ${took}s"
stop_app
rm -rf "$hook"
echo "first run: ok"
