#!/usr/bin/env bash
# The converter, the emoji picker and the teleprompter end to end, each in
# a run of its own opened on that tool:
# - a damaged converter setting is repaired when the tool opens; a typed
#   value updates the result and Copy puts exactly the figure on the X
#   clipboard;
# - a click on the first emoji drawn in the grid copies that emoji; an
#   emoji search, then a click copies the emoji and records it in the
#   recents;
# - the teleprompter moves at speed × 26 points a second (two screenshots a
#   second apart, taken by one capture process) and is still while
#   paused.
# Usage (inside the session harness): utility_tools.sh QUORVEL_BINARY TOUR_DIR
set -euo pipefail
bin=$1
tour=$2
out="$tour/utility-tools"
mkdir -p "$out"

: "${HOME:?}" "${XDG_CONFIG_HOME:?}"

name=utility_tools
# shellcheck source=lib/hook_texts.bash
source "$(dirname "$0")/lib/hook_texts.bash"
# shellcheck source=lib/emoji_grid.bash
source "$(dirname "$0")/lib/emoji_grid.bash"

# Typing reaches the notch window once it has the keyboard: the clicked
# field asks for it, as it does for a user (no focusing by the test).
type_text() {
  sleep 0.5
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 60 -- "$1"
}

# ---- Converter -------------------------------------------------------------
start_app '{"lastTool": {"type": "string", "value": "converter"},
 "converter.category": {"type": "string", "value": "length"},
 "converter.from": {"type": "string", "value": "kg"},
 "converter.to": {"type": "string", "value": "lb"}}' "Value in "
wait_for 50 "Value in Kilometres" || fail "the damaged units were not repaired"
[ "$(stored converter.from)" = '"km"' ] || fail "converter.from is $(stored converter.from)"
[ "$(stored converter.to)" = '"mi"' ] || fail "converter.to is $(stored converter.to)"
echo "utility_tools: damaged converter units repaired to km → mi"

click_on "Value in Kilometres"
type_text "42"
wait_for 50 "Result: 26.09759 Miles" || fail "typing 42 did not show 26.09759 miles"
click_on "Copy result"
sleep 0.5
clip=$(xclip -o -selection clipboard)
[ "$clip" = "26.09759" ] || fail "the clipboard holds '$clip'"
import -window root "$out/e2e-converter.png" || true
echo "utility_tools: 42 km = $clip mi, copied"
stop_app

# ---- Emoji -----------------------------------------------------------------
# The grid as drawn: a click on the first glyph the screen shows copies that
# glyph, the category's first emoji. The pointer waits on the search field,
# so no cell is hovered when the screen is read.
start_app '{"lastTool": {"type": "string", "value": "emoji"}}' "Search emoji"
settled || fail "the emoji picker never came to rest"
read -r fx fy fw fh <<<"$(place_of "Search emoji")"
move_to $((fx + fw / 2)) $((fy + fh / 2))
settled || fail "the emoji picker never came to rest"
read -r x y <<<"$(first_drawn_glyph)"
[ -n "${x:-}" ] || fail "the emoji grid shows no glyph"
clipboard_set() { [ -n "$(xclip -o -selection clipboard 2>/dev/null)" ]; }
click_at "$x" "$y"
wait_tenths 30 clipboard_set || fail "a click on the first drawn emoji (at $x,$y) copied nothing"
clip=$(xclip -o -selection clipboard)
[ "$clip" = "😀" ] || fail "a click on the first drawn emoji (at $x,$y) copied '$clip', not 😀"
echo "utility_tools: the first emoji drawn in the grid is the one copied"
stop_app

start_app '{"lastTool": {"type": "string", "value": "emoji"}}' "Search emoji"
click_on "Search emoji"
type_text "rocket"
wait_for 50 "RESULTS 1" || fail "searching rocket did not find one emoji"
click_first_result "RESULTS 1"
sleep 0.8
clip=$(xclip -o -selection clipboard)
[ "$clip" = "🚀" ] || fail "the clipboard holds '$clip'"
recents=$(stored emoji.recents)
[ "$recents" = '["🚀"]' ] || fail "the recents are $recents"
import -window root "$out/e2e-emoji.png" || true
echo "utility_tools: the rocket was copied and recorded"
stop_app

# ---- Teleprompter ----------------------------------------------------------
script=$(python3 -c 'print(" ".join("Line %d of the script, read slowly and clearly." % i for i in range(1, 200)))')
start_app "{\"lastTool\": {\"type\": \"string\", \"value\": \"teleprompter\"},
 \"teleprompter.script\": {\"type\": \"string\", \"value\": \"$script\"},
 \"teleprompter.speed\": {\"type\": \"double\", \"value\": 0.5}}" "Script	Paused"
read -r sx sy sw sh <<<"$(place_of "Script	")"
# The band of the stage where the script is drawn at full strength (the
# fade leaves 16 % at the top and 28 % at the bottom), clear of the bar.
rows=$((sh * 54 / 100))
crop="$((sw - 80))x${rows}+$((sx + 40))+$((sy + sh * 17 / 100))"
profile() { # the band in grey, a quarter as wide, as plain PGM
  convert "$1" -colorspace gray -scale '25%x100%' -depth 8 -compress none pgm:-
}
shift_between() { # rows the text moved up from $1 to $2: the shift at which
  # the two pictures agree best, pixel by pixel (rows of text differ from
  # each other, so lines one pitch apart do not match)
  python3 - "$1" "$2" <<'PY'
import sys
def read(path):
    words = open(path).read().split()
    w, h = int(words[1]), int(words[2])
    px = [int(v) for v in words[4:4 + w * h]]
    return [px[r * w:(r + 1) * w] for r in range(h)]
a, b = read(sys.argv[1]), read(sys.argv[2])
best, at = None, 0
for s in range(0, len(a) - 24):
    n = len(a) - s
    err = sum(sum((x - y) ** 2 for x, y in zip(a[i + s], b[i])) for i in range(n)) / n
    if best is None or err < best:
        best, at = err, s
print(at)
PY
}
# Two captures of the band one second apart, taken by one import process
# (a process started per capture takes seconds to start on a busy machine).
shots() { # file stem
  import -silent -window root -crop "$crop" +repage -snaps 2 -pause 1 "$1.miff"
  convert "$1.miff[0]" "$1-1.miff"
  convert "$1.miff[1]" "$1-2.miff"
}

click_on "Script	"
wait_for 30 "Script	Scrolling" || fail "a click did not start the run"
sleep 1
t0=$(date +%s.%N)
shots "$work/run"
t1=$(date +%s.%N)
convert "$work/run-1.miff" "$out/e2e-teleprompter-1.png"
convert "$work/run-2.miff" "$out/e2e-teleprompter-2.png"
profile "$work/run-1.miff" >"$work/a.txt"
profile "$work/run-2.miff" >"$work/b.txt"
moved=$(shift_between "$work/a.txt" "$work/b.txt")
# The captures lie at least the pause (1 s) and at most the whole capture
# process apart: at 13 points a second the shift must fall between the two.
span=$(python3 -c "print(round($t1 - $t0, 2))")
python3 -c "import sys; sys.exit(0 if 13 * 0.85 <= $moved <= 13 * $span * 1.15 else 1)" ||
  fail "the text moved $moved points between captures 1 to $span s apart (13 a second expected)"
echo "utility_tools: the script moved $moved points between captures 1 to $span s apart (speed 0.5 × 26 = 13 a second)"

# Space pauses while the stage has the keyboard.
eval "$(xdotool getmouselocation --shell)"
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
xdotool key space
if ! wait_for 20 "Script	Paused"; then
  click_on "Script	"
  wait_for 30 "Script	Paused" || fail "the run did not pause"
fi
sleep 0.6
shots "$work/still"
profile "$work/still-1.miff" >"$work/c.txt"
profile "$work/still-2.miff" >"$work/d.txt"
import -window root "$out/e2e-teleprompter-paused.png" || true
cmp -s "$work/c.txt" "$work/d.txt" || fail "the paused script moved"
echo "utility_tools: the paused script stands still"
