#!/usr/bin/env bash
# Now Playing end to end: a test media player on the session bus starts
# playing, the closed notch's music ear appears, the Now Playing tool shows
# the song's title, artist and artwork, and Play/Pause reaches the player.
# Usage (inside the session harness): now_playing.sh QUORVEL_BINARY TOUR_DIR
set -euo pipefail
bin=$1
tour=$2
out="$tour/nowplaying"
mkdir -p "$out"
failure_shot="nowplaying/e2e-failed.png"
: "${HOME:?}" "${XDG_CONFIG_HOME:?}"
source "$(dirname "$0")/lib/screen.bash"
player_bin="$(dirname "$bin")/tests/quorvel_test_player"
[ -x "$player_bin" ] || fail "no test player at $player_bin"

mkdir -p "$XDG_CONFIG_HOME/Quorvel"
cat >"$XDG_CONFIG_HOME/Quorvel/defaults.json" <<'JSON'
{"lastTool": {"type": "string", "value": "nowPlaying"},
 "closedStyle": {"type": "string", "value": "liveActivity"},
 "nowPlaying.lyrics": {"type": "bool", "value": false}}
JSON
hook="$work/hook"
mkdir -p "$hook"
export QUORVEL_TEST_HOOK_DIR="$hook"
texts="$hook/visible-texts.txt"
has_text() { [ -f "$texts" ] && grep -qF -- "$1" "$texts"; }
click_on() {
  local place
  place=$(grep -F -- "$1" "$texts" | head -1 | sed -n 's/.*	@\([0-9-]*\),\([0-9-]*\),\([0-9]*\),\([0-9]*\)$/\1 \2 \3 \4/p')
  [ -n "$place" ] || fail "no '$1' on screen"
  read -r x y w h <<<"$place"
  move_to $((x + w / 2)) $((y + h / 2))
  sleep 0.15
  xdotool click 1
}
# Orange-red pixels of the test artwork in a region of the last screenshot.
artwork_pixels() { # WxH+X+Y
  convert "$work/screen.miff" -crop "$1" -fx '(r > 0.6 && g < 0.55 && b < 0.35) ? 1 : 0' -format '%[fx:mean*w*h]' info:
}

start_app
move_to "$cx" $((height - 100))
sleep 1
shot
convert "$work/screen.miff" -crop 400x40+$((cx - 200))+0 "$work/ear-quiet.png"

# The player starts playing a song with artwork.
convert -size 120x120 xc:'#F05A1E' "$work/cover.png"
player_log="$work/player.log"
: >"$player_log"
"$player_bin" quorveltest "Test Song Title" "The Test Band" "file://$work/cover.png" "$player_log" \
  >"$work/player.out" 2>&1 &
player=$!
trap 'kill $player 2>/dev/null || true; stop_app; rm -rf "$work"' EXIT
wait_until 10 grep -q ready "$work/player.out" || fail "the test player did not start"

# The music ear appears beside the closed notch: the artwork on the left.
ear_shown() {
  shot
  convert "$work/screen.miff" -crop 400x40+$((cx - 200))+0 "$work/ear-live.png"
  local n
  n=$(artwork_pixels 400x40+$((cx - 200))+0)
  at_least "$n" 20
}
wait_until 10 ear_shown || fail "no music ear on the closed notch"
save_shot "$out/e2e-ear.png"
changed=$(compare -metric AE "$work/ear-quiet.png" "$work/ear-live.png" null: 2>&1 || true)
[ "${changed%% *}" != "0" ] || fail "the ear did not change when the music started"
echo "now_playing: music ear shown ($changed pixels changed)"

# The panel opens on the Now Playing tool with the song.
opened=""
for _ in 1 2 3; do
  move_to "$cx" 5
  if wait_until 8 has_text "Test Song Title"; then opened=1; break; fi
  move_to $((cx + 500)) 600
  sleep 0.5
done
[ -n "$opened" ] || fail "the Now Playing tool did not show the song"
move_to "$cx" 150
has_text "The Test Band" || fail "no artist shown"
sleep 0.8
shot
save_shot "$out/e2e-tool.png"
n=$(artwork_pixels 700x300+$((cx - 350))+0)
at_least "$n" 2000 || fail "no artwork in the tool ($n pixels)"
echo "now_playing: title, artist and artwork shown"

# Play/Pause reaches the player, and the button follows its new state.
wait_until 5 has_text "Pause	" || fail "no Pause button"
click_on "Pause	"
wait_until 5 grep -q "^PlayPause" "$player_log" || fail "Play/Pause did not reach the player"
wait_until 5 has_text "Play	" || fail "the button did not turn to Play"
shot
save_shot "$out/e2e-paused.png"
echo "now_playing: Play/Pause reached the player"
