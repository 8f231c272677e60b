# Shared by the end-to-end scripts that start the app themselves, keep
# helper processes of their own and read what it shows through the test
# hook (visible_texts.bash).
# Source it after setting `bin`, `name` (the script's name in messages) and
# `out` (the folder of its pictures and of the app's log). It makes `hook`
# and `work`, and on exit stops every process in `pids` (the app is one)
# and removes both folders. `defaults` names the app's defaults file.
# shellcheck source=visible_texts.bash
source "$(dirname "${BASH_SOURCE[0]}")/visible_texts.bash"
work=$(mktemp -d)
app=""
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$hook" "$work"
}
trap cleanup EXIT

# shellcheck source=first_run.bash
source "$(dirname "${BASH_SOURCE[0]}")/first_run.bash"

defaults="$XDG_CONFIG_HOME/Quorvel/defaults.json"

# Starts the app as a returning user, its output added to $out/e2e.log
# (which holds every run of this script's latest pass).
: >"$out/e2e.log"
launch_app() {
  first_run_done
  "$bin" >>"$out/e2e.log" 2>&1 &
  app=$!
  pids+=("$app")
}

# Ends the app's run; what it showed goes with it.
stop_app() {
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  rm -f "$texts"
}

# Waits up to $1 tenths of a second until the command $2... succeeds; gives
# up at once, with the app's log, when the app has gone.
wait_tenths() {
  local tenths=$1
  shift
  for _ in $(seq 1 "$tenths"); do
    if "$@"; then return 0; fi
    kill -0 "$app" 2>/dev/null || { echo "$name: quorvel exited early" >&2; cat "$out/e2e.log" >&2; return 1; }
    sleep 0.1
  done
  return 1
}
# A line holding the fixed string $2 within $1 tenths of a second.
wait_for() { wait_tenths "$1" has_text "$2"; }
# A line matching the regular expression $2 within $1 tenths of a second.
wait_for_line() { wait_tenths "$1" has_line "$2"; }
# No line holds the fixed string $2 any more, within $1 tenths of a second.
wait_gone() { wait_tenths "$1" lacks_text_yet "$2"; }
# Written, and without $1 (before the first write nothing is known).
lacks_text_yet() { [ -f "$texts" ] && ! grep -qF -- "$1" "$texts"; }

# Says what went wrong with what was on screen and the app's log, then
# ends the script.
fail() {
  echo "$name: $*" >&2
  [ -f "$texts" ] && cat "$texts" >&2
  [ -f "$out/e2e.log" ] && sed 's/^/  app: /' "$out/e2e.log" >&2
  import -window root "$out/e2e-failed.png" || true
  exit 1
}

read -r width height < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2]; exit }')
cx=$((width / 2))

# xdotool's absolute move is a pointer warp, which no input device reports;
# the one-pixel step after it is real motion, as a mouse would make.
move_to() { xdotool mousemove $(($1 - 1)) "$2" mousemove_relative 1 0; }

# Saves the top centre of the screen, $1 by $2 pixels, as $3.
shoot_top() {
  import -window root "$work/shot.png"
  convert "$work/shot.png" -crop "$1x$2+$((cx - $1 / 2))+0" "$3"
}

# Rests on the notch, after the pointer has been away for $1 seconds, until
# the panel shows a line holding $2 (three tries), then keeps the pointer
# inside the panel. Fails, saying $3, when it never does.
open_panel_showing() {
  move_to $((cx + 500)) 600
  sleep "$1"
  local opened=""
  for _ in 1 2 3; do
    move_to "$cx" 5
    if wait_for 80 "$2"; then opened=1; break; fi
    move_to $((cx + 500)) 600
    sleep 0.5
  done
  move_to "$cx" 200
  [ -n "$opened" ] || fail "$3"
}

# Starts the app with the defaults file $1 and opens the panel, waiting for
# a line holding $2; the pointer then rests inside the panel while its
# entrance settles.
start_app() {
  mkdir -p "$(dirname "$defaults")"
  printf '%s\n' "$1" >"$defaults"
  launch_app
  open_panel_showing 1.5 "$2" "the panel did not show '$2'"
  sleep 1
}

# The place "x y w h" of the first visible widget whose line starts with $1.
place_of() {
  awk -v p="$1" 'index($0, p) == 1' "$texts" | head -1 | sed -n 's/.*	@\([0-9-]*\),\([0-9-]*\),\([0-9]*\),\([0-9]*\)$/\1 \2 \3 \4/p'
}

# Clicks the centre of the first visible widget whose line starts with $1.
click_on() {
  local place
  place=$(place_of "$1")
  [ -n "$place" ] || fail "no '$1' on screen"
  read -r x y w h <<<"$place"
  click_at $((x + w / 2)) $((y + h / 2))
}

stored() { # the stored value of key $1, as JSON
  python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(json.dumps(d.get(sys.argv[2],{}).get("value"), ensure_ascii=False))' "$defaults" "$1"
}
