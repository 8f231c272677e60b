#!/usr/bin/env bash
# The capture tools end to end: a text copied by another client shows in the
# Clipboard tool, and typing into its search narrows the list; a file dragged
# onto the closed notch opens the File Shelf, which keeps a copy; a to-do is
# added by typing. Screens are kept in TOUR_DIR/capture.
# Usage (inside the session harness): capture_tools.sh QUORVEL_BINARY TOUR_DIR
set -euo pipefail
bin=$1
tour="$2/capture"
mkdir -p "$tour"
failure_shot=capture-failure.png
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/screen.bash
source "$here/lib/screen.bash"
dragger="$(dirname "$bin")/tests/quorvel_drag_source"

: "${XDG_CONFIG_HOME:?}" "${XDG_DATA_HOME:?}"
mkdir -p "$XDG_CONFIG_HOME/Quorvel"
cat >"$XDG_CONFIG_HOME/Quorvel/defaults.json" <<'JSON'
{"lastTool": {"type": "string", "value": "clipboard"}}
JSON

export QUORVEL_TEST_HOOK_DIR="$work/hook"
mkdir -p "$QUORVEL_TEST_HOOK_DIR"
texts="$QUORVEL_TEST_HOOK_DIR/visible-texts.txt"
first_run_done
"$bin" >"$work/app.log" 2>&1 &
app=$!

has_text() { [ -f "$texts" ] && grep -qF -- "$1" "$texts"; }
lacks_text() { [ -f "$texts" ] && ! grep -qF -- "$1" "$texts"; }
# The centre of the first visible widget whose line starts with $1.
centre_of() {
  local place x y w h
  place=$(grep -F -- "$1" "$texts" | head -1 | sed -n 's/.*	@\([0-9-]*\),\([0-9-]*\),\([0-9]*\),\([0-9]*\)$/\1 \2 \3 \4/p')
  [ -n "$place" ] || return 1
  read -r x y w h <<<"$place"
  echo "$((x + w / 2)) $((y + h / 2))"
}
click_on() {
  local xy
  xy=$(centre_of "$1") || fail "no '$1' on screen"
  # shellcheck disable=SC2086
  move_to $xy
  sleep 0.2
  xdotool click 1
}

# Three copies made by another client before the panel opens.
sleep 1.5
printf 'e2e other entry' | xclip -selection clipboard
sleep 0.5
printf 'e2e removable entry' | xclip -selection clipboard
sleep 0.5
printf 'e2e clipboard text' | xclip -selection clipboard
sleep 0.5

# Rest on the notch until the panel opens on the Clipboard tool.
opened=""
for _ in 1 2 3; do
  move_to "$cx" 5
  if wait_until 8 has_text "e2e clipboard text"; then opened=1; break; fi
  move_to $((cx + 500)) 600
  sleep 0.5
done
[ -n "$opened" ] || fail "the Clipboard tool did not list the copy"
move_to "$cx" 150
has_text "e2e other entry" || fail "the first copy is missing"
sleep 0.8
shot && save_shot "$tour/clipboard.png"
echo "capture: the copy made with xclip is listed"

# A middle click removes an entry (the window manager, openbox, takes
# Alt with the pointer for moving windows, so Alt-click cannot be relied on).
xy=$(centre_of "e2e removable entry") || fail "no 'e2e removable entry' on screen"
# shellcheck disable=SC2086
move_to $xy
sleep 0.2
xdotool click 2
wait_until 4 lacks_text "e2e removable entry" || fail "a middle click did not remove the entry"
has_text "e2e other entry" || fail "the middle click removed another entry too"
wait_until 4 bash -c "! grep -q 'e2e removable entry' '$XDG_DATA_HOME/Quorvel/clipboard.json'" ||
  fail "the removed entry is still in clipboard.json"
echo "capture: a middle click removed the entry"

# Type into the search field: the list narrows.
click_on "Search clipboard"
sleep 0.3
xdotool type --delay 60 "clipboard text"
wait_until 4 lacks_text "e2e other entry" || fail "typing into the search field did not narrow the list"
shot && save_shot "$tour/clipboard-search.png"
echo "capture: typing into the search narrowed the list"
xdotool key Escape
move_to $((cx + 600)) 700
wait_until 5 panel_closed || fail "the panel did not close"

# Drag a file from another window onto the closed notch.
drop_file="$work/e2e-dropped.txt"
printf 'dropped by the e2e test\n' >"$drop_file"
"$dragger" "$drop_file" 200 600 >"$work/drag.log" 2>&1 &
drag_pid=$!
for _ in $(seq 1 50); do grep -q ready "$work/drag.log" 2>/dev/null && break; sleep 0.1; done
move_to 280 650
sleep 0.3
xdotool mousedown 1
for step in $(seq 1 10); do xdotool mousemove_relative 6 0; sleep 0.03; done
# Towards the notch in real steps, then rest on it until the shelf opens.
xdotool mousemove $((cx - 2)) 40
for step in $(seq 1 12); do xdotool mousemove_relative 0 -3; sleep 0.05; done
xdotool mousemove_relative 1 0
opened=""
for _ in $(seq 1 40); do
  xdotool mousemove_relative 1 0; sleep 0.05; xdotool mousemove_relative -- -1 0; sleep 0.05
  if has_text "Keep files for"; then opened=1; break; fi
done
# Into the shelf's drop zone and let go.
for step in $(seq 1 10); do xdotool mousemove_relative 0 12; sleep 0.04; done
sleep 0.4
shot && save_shot "$tour/shelf-dragging.png"
xdotool mouseup 1
# The source stays up until the shelf holds the copy, as a file manager
# does: its drag returns as soon as it has sent the drop, and the target
# asks it for the dropped data only when it handles the drop (later, on a
# loaded machine). Killed at once, it left nothing to read.
for _ in $(seq 1 50); do grep -q "drop:" "$work/drag.log" 2>/dev/null && break; sleep 0.1; done
[ -n "$opened" ] || fail "dragging onto the closed notch did not open the File Shelf"
copies=()
for _ in $(seq 1 100); do
  # Complete items only, not a copy still being written.
  mapfile -t copies < <(find "$XDG_DATA_HOME/Quorvel/Shelf" -path '*/.incoming*' -prune -o -name e2e-dropped.txt -print 2>/dev/null)
  [ "${#copies[@]}" -gt 0 ] && break
  sleep 0.1
done
kill "$drag_pid" 2>/dev/null || true
[ "${#copies[@]}" -eq 1 ] || {
  sed 's/^/  drag: /' "$work/drag.log" >&2
  grep -F "Keep files" "$texts" >&2 || true
  find "$XDG_DATA_HOME/Quorvel/Shelf" -printf '  shelf: %P %s\n' >&2 2>/dev/null || echo "  shelf: no folder" >&2
  tail -20 "$work/app.log" | sed 's/^/  app: /' >&2
  fail "the shelf did not keep the dropped file (${#copies[@]} copies)"
}
cmp -s "${copies[0]}" "$drop_file" || fail "the kept copy differs"
wait_until 5 has_text "e2e-dropped.txt, " || fail "the shelf does not show the dropped file"
sleep 0.8
shot && save_shot "$tour/shelf-dropped.png"
echo "capture: the file dragged onto the notch is on the shelf"

# Add a to-do by typing.
click_on "To-Dos	"
wait_until 5 has_text "Add a to-do" || fail "the To-Dos tool did not open"
click_on "Add a to-do"
sleep 0.3
xdotool type --delay 60 "e2e buy lemons"
xdotool key Return
todos="$XDG_DATA_HOME/Quorvel/todos.json"
wait_until 4 has_text "e2e buy lemons" || fail "typing did not add the to-do"
wait_until 4 grep -q "e2e buy lemons" "$todos" || fail "the typed to-do was not saved"
shot && save_shot "$tour/todos.png"
echo "capture: the typed to-do was added and saved"
echo "capture: all steps passed"
