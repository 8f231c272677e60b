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
defaults="$XDG_CONFIG_HOME/Quorvel/defaults.json"
data="$XDG_DATA_HOME/Quorvel"

read -r width _ < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2]; exit }')
cx=$((width / 2))
# xdotool's absolute move is a warp no input device reports; the one-pixel
# step after it is real motion, as a mouse would make.
move_to() { xdotool mousemove $(($1 - 1)) "$2" mousemove_relative 1 0; }

app=""
hook=""
texts=""
clip_owner=""
stop_app() {
  if [ -n "$app" ]; then
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  fi
  app=""
  [ -n "$hook" ] && rm -rf "$hook"
  hook=""
}
cleanup() {
  stop_app
  if [ -n "$clip_owner" ]; then kill "$clip_owner" 2>/dev/null || true; fi
}
trap cleanup EXIT

fail() {
  echo "capture_guards: $*" >&2
  [ -n "$texts" ] && [ -f "$texts" ] && cat "$texts" >&2
  [ -f "$out/e2e.log" ] && sed 's/^/  app: /' "$out/e2e.log" >&2
  import -window root "$out/e2e-failed.png" || true
  exit 1
}

# Waits up to $1 tenths of a second for the hook file to hold a line
# matching the fixed string $2.
wait_for() {
  for _ in $(seq 1 "$1"); do
    if [ -f "$texts" ] && grep -qF -- "$2" "$texts"; then return 0; fi
    kill -0 "$app" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The place "x y w h" of the first visible widget whose line starts with $1.
place_of() {
  awk -v p="$1" 'index($0, p) == 1' "$texts" | head -1 | sed -n 's/.*	@\([0-9-]*\),\([0-9-]*\),\([0-9]*\),\([0-9]*\)$/\1 \2 \3 \4/p'
}

click_at() {
  move_to "$1" "$2"
  sleep 0.2
  xdotool click 1
}

click_on() {
  local place
  place=$(place_of "$1")
  [ -n "$place" ] || fail "no '$1' on screen"
  read -r x y w h <<<"$place"
  click_at $((x + w / 2)) $((y + h / 2))
}

# Starts quorvel with the defaults file $1 and opens the panel, waiting for
# the text $2.
# shellcheck source=lib/first_run.bash
source "$(dirname "$0")/lib/first_run.bash"
start_app() {
  mkdir -p "$(dirname "$defaults")"
  printf '%s\n' "$1" >"$defaults"
  first_run_done
  hook=$(mktemp -d)
  texts="$hook/visible-texts.txt"
  QUORVEL_TEST_HOOK_DIR="$hook" "$bin" >>"$out/e2e.log" 2>&1 &
  app=$!
  move_to $((cx + 500)) 600
  sleep 1.5
  for _ in 1 2 3; do
    move_to "$cx" 5
    if wait_for 80 "$2"; then
      move_to "$cx" 150
      sleep 1
      return 0
    fi
    move_to $((cx + 500)) 600
    sleep 0.5
  done
  fail "the panel did not show '$2'"
}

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
clip_owner=""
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
# The grid's first cell: columns at least 38 wide, 2 apart, centred, below
# the results label.
read -r _ ly _ lh <<<"$(place_of "RESULTS 1")"
read -r gx _ gw _ <<<"$(place_of "Emoji	")"
cell=$(awk -v w="$gw" 'BEGIN { n = int((w + 2) / 40); if (n < 1) n = 1; cw = (w - 2 * (n - 1)) / n;
  if (cw > 46) cw = 46; if (cw < 38) cw = 38; total = n * cw + (n - 1) * 2; left = (w - total) / 2;
  if (left < 0) left = 0; print int(left + cw / 2) }')
click_at $((gx + cell)) $((ly + lh + 4 + 19))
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
