#!/usr/bin/env bash
# The capture tools' guards and states end to end, each in a run of its own
# opened on that tool:
# - pasting a folder that holds the shelf (the data folder the shelf lives
#   in) shows a message and the shelf does not grow;
# - typing into the Quick Note shows "Saved" and writes the note;
# - an emoji clicked in the picker is the newest entry of the clipboard
#   history.
# Usage (inside the session harness): capture_guards.sh QUORVEL_BINARY TOUR_DIR
set -euo pipefail
bin=$1
tour=$2
out="$tour/capture-guards"
mkdir -p "$out"

: "${HOME:?}" "${XDG_CONFIG_HOME:?}" "${XDG_DATA_HOME:?}"
data="$XDG_DATA_HOME/Quorvel"

name=capture_guards
# shellcheck source=lib/hook_texts.bash
source "$(dirname "$0")/lib/hook_texts.bash"
# shellcheck source=lib/emoji_grid.bash
source "$(dirname "$0")/lib/emoji_grid.bash"

# Files and bytes under a folder (0 0 when it does not exist).
measure() {
  if [ -d "$1" ]; then
    echo "$(find "$1" | wc -l) $(du -sb "$1" | cut -f1)"
  else
    echo "0 0"
  fi
}

# ---- File Shelf: a folder holding the shelf is refused ----------------------
mkdir -p "$data"
printf 'a note beside the shelf\n' >"$data/beside.txt"
start_app '{"lastTool": {"type": "string", "value": "shelf"}}' "Keep files for"
before=$(measure "$data/Shelf")
# The folder the shelf lives in, as a file manager copies it.
printf 'file://%s\r\n' "$XDG_DATA_HOME" | xclip -selection clipboard -t text/uri-list &
clip_owner=$!
pids+=("$clip_owner")
for _ in $(seq 1 50); do
  xclip -o -selection clipboard -t text/uri-list >/dev/null 2>&1 && break
  sleep 0.1
done
xclip -o -selection clipboard -t text/uri-list >/dev/null 2>&1 || fail "xclip never offered the folder"
click_on "Paste	"
wait_for 30 "Can't add a folder that holds the shelf" || fail "no message for a folder that holds the shelf"
import -window root "$out/e2e-shelf-refused.png" || true
# The message comes when the paste's own copy task has ended (its half-made
# folder already removed), so the shelf is measured after the copy had its
# whole chance.
after=$(measure "$data/Shelf")
[ "$before" = "$after" ] || fail "the shelf grew from '$before' to '$after' (files bytes)"
wait_for 5 "Drop files here" || fail "the shelf is no longer empty"
echo "capture_guards: pasting the folder that holds the shelf was refused; the shelf stayed at '$after'"
kill "$clip_owner" 2>/dev/null || true
stop_app

# ---- Quick Note: typing shows "Saved" ---------------------------------------
rm -f "$data/note.txt"
start_app '{"lastTool": {"type": "string", "value": "quickNote"}}' "Use monospaced font"
click_on "Note	"
sleep 0.5
xdotool type --delay 60 -- "e2e note line"
wait_for 30 "Editing" || fail "no 'Editing' while typing"
wait_for 40 "Saved" || fail "no 'Saved' after typing"
import -window root "$out/e2e-note-saved.png" || true
note=$(cat "$data/note.txt" 2>/dev/null || true)
[ "$note" = "e2e note line" ] || fail "the note file holds '$note'"
echo "capture_guards: the typed note was saved and 'Saved' showed"
stop_app

# ---- Emoji: a click enters the clipboard history ------------------------------
start_app '{"lastTool": {"type": "string", "value": "emoji"}}' "Search emoji"
click_on "Search emoji"
sleep 0.5
xdotool type --delay 60 -- "rocket"
wait_for 50 "RESULTS 1" || fail "searching rocket did not find one emoji"
click_first_result "RESULTS 1"
clip=""
for _ in $(seq 1 40); do
  clip=$(xclip -o -selection clipboard 2>/dev/null || true)
  [ "$clip" = "🚀" ] && break
  sleep 0.1
done
[ "$clip" = "🚀" ] || fail "the clipboard holds '$clip'"
newest=""
for _ in $(seq 1 40); do
  newest=$(python3 -c 'import json,sys; h=json.load(open(sys.argv[1])); print(h[0]["text"] if h else "")' \
    "$data/clipboard.json" 2>/dev/null || true)
  [ "$newest" = "🚀" ] && break
  sleep 0.1
done
[ "$newest" = "🚀" ] || fail "the newest clipboard entry is '$newest'"
echo "capture_guards: the emoji clicked is the newest clipboard entry"
stop_app
echo "capture_guards: all steps passed"
