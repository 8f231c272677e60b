# Shared by the end-to-end scripts that drive the notch on the harness's X
# display: the app's lifetime, screenshots and pixel checks, timing.
# Source it after setting `bin`, `tour` and `failure_shot` (a file name).
work=$(mktemp -d)
app=""
stop_app() {
  if [ -n "$app" ]; then
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=""
  fi
}
trap 'stop_app; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/app.log" ] && sed 's/^/  app: /' "$work/app.log" >&2
  [ -f "$work/screen.miff" ] && save_shot "$tour/$failure_shot"
  exit 1
}

read -r width height < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2]; exit }')
cx=$((width / 2))

# xdotool's absolute move is a pointer warp, which no input device reports;
# the one-pixel step after it is real motion, as a mouse would make.
move_to() { xdotool mousemove $(($1 - 1)) "$2" mousemove_relative 1 0; }

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }
at_least() { awk -v v="$1" -v m="$2" 'BEGIN { exit !(v >= m) }'; }

shot() { import -window root "$work/screen.miff"; }
save_shot() { convert "$work/screen.miff" "$1"; }
# The colour of a pixel of the last screenshot, as #RRGGBB.
pixel() { convert "$work/screen.miff" -crop "1x1+$1+$2" -depth 8 txt:- | awk 'NR == 2 { print $3 }'; }
# Black or nearly (the panel's glow lightens it a little).
dark() {
  local c
  c=$(pixel "$1" "$2")
  [ "$((16#${c:1:2}))" -lt 48 ] && [ "$((16#${c:3:2}))" -lt 48 ] && [ "$((16#${c:5:2}))" -lt 48 ]
}
grey() { [ "$(pixel "$1" "$2")" = "#808080" ]; }

# The panel is open when the desktop below the closed notch is covered.
panel_open() { shot && dark "$cx" 120; }
panel_closed() { shot && grey "$cx" 120; }
notch_shown() { shot && [ "$(pixel "$cx" 5)" = "#000000" ]; }

wait_until() { # seconds condition...
  local limit=$1
  shift
  local start
  start=$(now)
  until "$@"; do
    at_least "$(elapsed "$start")" "$limit" && return 1
    sleep 0.02
  done
}

# shellcheck source=first_run.bash
source "$(dirname "${BASH_SOURCE[0]}")/first_run.bash"

start_app() {
  [ -n "${E2E_MEETS_FIRST_RUN:-}" ] || first_run_done
  "$bin" >"$work/app.log" 2>&1 &
  app=$!
  wait_until 15 notch_shown || fail "the closed notch never appeared"
}
