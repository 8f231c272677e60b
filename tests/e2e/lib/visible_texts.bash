# What the app shows, read through its test hook: one line a visible widget,
# its accessible text, a tab, and its place as @x,y,w,h. Source it before
# the app starts; it makes the folder `hook` (the script removes it) and
# names the file `texts`. click_at moves with move_to, from screen.bash or
# hook_texts.bash.
hook=$(mktemp -d)
export QUORVEL_TEST_HOOK_DIR="$hook"
texts="$hook/visible-texts.txt"

has_line() { [ -f "$texts" ] && grep -q -- "$1" "$texts"; }
has_text() { [ -f "$texts" ] && grep -qF -- "$1" "$texts"; }
lacks_text() { ! has_text "$1"; }
# The centre of the first visible widget whose line matches $1 (a regex).
centre_of() {
  grep -m1 -- "$1" "$texts" | sed -n 's/.*@\(-\?[0-9]*\),\(-\?[0-9]*\),\([0-9]*\),\([0-9]*\)$/\1 \2 \3 \4/p' |
    awk '{ printf "%d %d\n", $1 + $3 / 2, $2 + $4 / 2 }'
}
click_at() { move_to "$1" "$2"; sleep 0.1; xdotool click 1; }
# Waits (at most $1 seconds, default 10) until what the app shows has come
# to rest: the hook's file, rewritten on every change, untouched for a
# second (more than two of its writes). Read places after it, not after a
# fixed sleep. Fails when the screen never settles.
settled() {
  local limit=${1:-10} start
  start=$(date +%s.%N)
  until [ -f "$texts" ] && awk -v m="$(stat -c '%.9Y' "$texts")" -v n="$(date +%s.%N)" 'BEGIN { exit !(n - m >= 1.0) }'; do
    awk -v s="$start" -v n="$(date +%s.%N)" -v l="$limit" 'BEGIN { exit !(n - s >= l) }' && return 1
    sleep 0.05
  done
}
