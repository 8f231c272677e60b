#!/usr/bin/env bash
# The session ends the app with a signal: SIGTERM at logout, shutdown or
# `systemctl --user stop`, SIGHUP when its terminal or session goes.
# Each quits through the app's own quit path, so what was typed into the
# Quick Note a moment before (well inside its autosave delay) is in the
# note file, a clipboard row removed a moment before is gone from the
# history file, and the app ends with status 0. The relay mode keeps its
# plain behaviour: a chained notify program still ends on SIGTERM.
# Usage (inside the session harness): session_end.sh QUORVEL_BINARY TOUR_DIR
set -euo pipefail
bin=$1
tour=$2
out="$tour/session-end"
mkdir -p "$out"

: "${HOME:?}" "${XDG_CONFIG_HOME:?}" "${XDG_DATA_HOME:?}"
note="$XDG_DATA_HOME/Quorvel/note.txt"

name=session_end
# shellcheck source=lib/hook_texts.bash
source "$(dirname "$0")/lib/hook_texts.bash"

# Answers once the app's main loop has read everything sent to it before:
# the hook's ping echoes from that loop. (Perl starts in milliseconds; the
# note's autosave runs 0.6 s after the last key.)
ping_app() {
  perl -MIO::Socket::UNIX -e '
    my $s = IO::Socket::UNIX->new(Peer => $ARGV[0]) or exit 1;
    $s->syswrite("p") == 1 or exit 1;
    my $echo; defined $s->sysread($echo, 1) or exit 1;' "$hook/ping"
}
now() { date +%s.%N; }

for sig in TERM HUP; do
  rm -f "$note"
  start_app '{"lastTool": {"type": "string", "value": "quickNote"}}' "Use monospaced font"
  click_on "Note	"
  sleep 0.5
  # A first line, saved by the autosave as usual.
  xdotool type --delay 40 -- "first line"
  wait_for 40 "Saved" || fail "the first line was never saved"
  [ "$(cat "$note")" = "first line" ] || fail "the note file holds '$(cat "$note")' after the autosave"
  # More, and the session ends at once, before the autosave runs. On a
  # machine so busy that the autosave ran first the try proves nothing:
  # it is made again.
  expected="first line"
  caught=""
  for try in 1 2 3; do
    expected="$expected, then $try"
    xdotool type --delay 10 -- ", then $try"
    ping_app || fail "the app did not answer its ping"
    if [ "$(cat "$note")" != "$expected" ]; then
      typed=$(now)
      kill -s "$sig" "$app"
      caught=1
      break
    fi
  done
  [ -n "$caught" ] || fail "the autosave ran before every signal: nothing shows what the signal saves"
  set +e
  wait "$app"
  status=$?
  set -e
  took=$(awk -v a="$typed" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')
  rm -f "$texts"
  # No note file at all is a failure too: it then holds nothing.
  held=""
  if [ -f "$note" ]; then held=$(cat "$note"); fi
  [ "$held" = "$expected" ] || fail "after SIG$sig the note file holds '$held', not '$expected' (exit status $status)"
  [ "$status" -eq 0 ] || fail "after SIG$sig the app ended with status $status"
  grep -q "quorvel: signal" "$out/e2e.log" || fail "the quit on SIG$sig was not logged"
  echo "session_end: SIG$sig quit cleanly in $took s and the note kept what was typed (try $try)"
done

# ---- The clipboard history's pending write ----------------------------------
# A row removed a moment before the session ends stays removed: the
# history's write, which waits for a second of quiet, is made on the way
# out. (Otherwise the entry, a password copied by mistake say, is back at
# the next login.)
history="$XDG_DATA_HOME/Quorvel/clipboard.json"
mkdir -p "$(dirname "$history")"
chmod 700 "$(dirname "$history")"
copied=$(($(date +%s) - 978307200 - 120))
{
  printf '['
  for n in 1 2 3 4; do
    [ "$n" -gt 1 ] && printf ','
    printf '{"id":"00000000-0000-4000-8000-%012d","kind":"text","text":"entry %d","date":%d,"app":"Firefox","signature":"text:entry %d"}' \
      "$n" "$n" "$((copied - n))" "$n"
  done
  printf ']'
} >"$history"
chmod 600 "$history"
held() { python3 -c 'import json,sys; print(", ".join(e["text"] for e in json.load(open(sys.argv[1]))))' "$history"; }
start_app '{"lastTool": {"type": "string", "value": "clipboard"}}' "entry 1	"
# On a machine so busy that the write came first the try proves nothing:
# the next row is removed.
caught=""
for entry in "entry 2" "entry 3" "entry 4"; do
  place=$(place_of "$entry	")
  [ -n "$place" ] || fail "no row '$entry'"
  read -r x y w h <<<"$place"
  move_to $((x + w / 2)) $((y + h / 2))
  sleep 0.1
  xdotool click 2
  wait_gone 30 "$entry	" || fail "a middle click did not remove '$entry'"
  if [[ ", $(held), " == *", $entry, "* ]]; then
    kill -s TERM "$app"
    caught=$entry
    break
  fi
done
[ -n "$caught" ] || fail "the history was written before every signal: nothing shows what the signal saves"
set +e
wait "$app"
status=$?
set -e
rm -f "$texts"
[ "$status" -eq 0 ] || fail "after SIGTERM the app ended with status $status"
[[ ", $(held), " == *", $caught, "* ]] && fail "after SIGTERM the history file still holds '$caught', removed just before: $(held)"
echo "session_end: SIGTERM wrote the clipboard history's pending change ($(held))"

# ---- The relay mode keeps the default dispositions ---------------------------
# The relay becomes the chained program; SIGTERM still ends that at once.
"$bin" --agent-event codex done --then /bin/sh -c 'exec sleep 30' &
relay=$!
pids+=("$relay")
for _ in $(seq 1 100); do
  [ "$(cat "/proc/$relay/comm" 2>/dev/null)" = "sleep" ] && break
  sleep 0.05
done
[ "$(cat "/proc/$relay/comm" 2>/dev/null)" = "sleep" ] || fail "the relay never became its chained program"
kill -s TERM "$relay"
set +e
wait "$relay"
status=$?
set -e
[ "$status" -eq 143 ] || fail "the chained program ended with status $status on SIGTERM, not by the signal"
echo "session_end: the relay's chained program still ends on SIGTERM"
