#!/usr/bin/env bash
# The assistant in the real executable: the key import keeps one keyring
# item and a second import updates it; a key line that is too long is not
# saved. At rest the running app asks for no Escape grab, holds no sound
# device and writes no voice setting. A request handed in through the test
# probe runs the whole pipeline: thinking (Escape asked for), the answer
# (Escape given back), and the dismissal after the answer's own seconds.
# Usage: voice_assistant.sh QUORVEL_BINARY TOUR_DIR (inside the session harness)
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x
bin=$1
tour=$2
mkdir -p "$tour"
failure_shot=voice-assistant-failure.png
# shellcheck source=lib/screen.bash
source "$(dirname "$0")/lib/screen.bash"

export QUORVEL_TEST_HOOK_DIR="$work/hook"
mkdir -p "$QUORVEL_TEST_HOOK_DIR"
probe="$QUORVEL_TEST_HOOK_DIR/voice-probe.txt"
defaults="${XDG_CONFIG_HOME:-$HOME/.config}/Quorvel/defaults.json"

items() { secret-tool search --all service app.quorvel.voice account elevenlabs 2>&1 | grep -c '^label = ' || true; }
stored() { secret-tool lookup service app.quorvel.voice account elevenlabs 2>/dev/null || true; }
import_key() { printf '%s' "$1" | timeout 30 "$bin" --import-voice-key; }

# --- The key import ---
secret-tool clear service app.quorvel.voice account elevenlabs 2>/dev/null || true
[ "$(import_key $'  sk_e2e_one \n')" = "Saved." ] || fail "the first import was not saved"
[ "$(items)" -eq 1 ] || fail "after one import there are $(items) items"
[ "$(stored)" = "sk_e2e_one" ] || fail "stored '$(stored)'"
[ "$(import_key $'sk_e2e_two\n')" = "Saved." ] || fail "the second import was not saved"
[ "$(items)" -eq 1 ] || fail "after two imports there are $(items) items"
[ "$(stored)" = "sk_e2e_two" ] || fail "the second import stored '$(stored)'"
long=$(head -c 5000 /dev/zero | tr '\0' a)
[ "$(import_key "$long")" = "Not saved." ] || fail "a 5000-byte line was saved"
[ "$(import_key $'sk_1\rX-Injected: 1\n')" = "Not saved." ] || fail "a key with a carriage return was saved"
[ "$(stored)" = "sk_e2e_two" ] || fail "a refused import changed the key to '$(stored)'"
echo "key import: one item, updated in place; long and control-character lines refused"

# --- At rest ---
had_voice_keys() { [ -f "$defaults" ] && grep -q '"voice\.' "$defaults"; }
had_voice_keys && fail "voice settings were written before the app ran"
move_to $((cx + 500)) 600
start_app
sleep 2
# The hot key's press test reads the voice settings and makes the center.
xdotool key ctrl+alt+super+space
sleep 1
xdotool key ctrl+alt+super+space
sleep 1
kill -0 "$app" || fail "the app ended"
if [ -f "$probe" ] && grep -q '^escape 1' "$probe"; then fail "Escape was asked for at rest: $(cat "$probe")"; fi
for fd in /proc/"$app"/fd/*; do
  case "$(readlink "$fd" 2>/dev/null || true)" in
    /dev/snd/*) fail "the app holds a sound device: $(readlink "$fd")" ;;
  esac
done
stop_app
had_voice_keys && fail "the app wrote voice settings at rest: $(grep -o '"voice\.[A-Za-z.]*"' "$defaults" | tr '\n' ' ')"
echo "at rest: no Escape grab, no sound device, no voice setting"

# --- One request through the probe ---
rm -f "$probe"
export QUORVEL_VOICE_PROBE="thanks"
start_app
unset QUORVEL_VOICE_PROBE
wait_until 10 grep -q '^answer Anytime\.$' "$probe" || fail "the probe's request got no answer: $(cat "$probe" 2>/dev/null)"
head -n 4 "$probe" | tr '\n' ' ' | grep -q '^phase thinking escape 1 answer Anytime\. phase answer ' ||
  fail "unexpected order: $(tr '\n' ' ' <"$probe")"
grep -q '^escape 0$' "$probe" || fail "Escape was not given back once the answer showed"
wait_until 6 grep -q '^phase idle$' "$probe" || fail "the answer was never dismissed"
stop_app
had_voice_keys && fail "a request wrote voice settings"
echo "probe: $(tr '\n' ' ' <"$probe")"

# --- A question asked at launch ---
# The probe's request runs before the tools' launch step starts the
# clipboard history: the skill waits for the history instead of calling a
# full one empty.
data="${XDG_DATA_HOME:-$HOME/.local/share}/Quorvel"
mkdir -p "$data"
chmod 700 "$data"
copied=$(( $(date +%s) - 978307200 - 120 ))
{
  printf '['
  for n in $(seq 1 200); do
    [ "$n" -gt 1 ] && printf ','
    printf '{"id":"00000000-0000-4000-8000-%012d","kind":"text","text":"note %d","date":%d,"app":"Firefox","signature":"text:note %d"}' \
      "$n" "$n" "$((copied - n))" "$n"
  done
  printf ']'
} >"$data/clipboard.json"
chmod 600 "$data/clipboard.json"
rm -f "$probe"
export QUORVEL_VOICE_PROBE="what did i copy last"
start_app
unset QUORVEL_VOICE_PROBE
wait_until 10 grep -q '^answer ' "$probe" || fail "the question at launch got no answer: $(cat "$probe" 2>/dev/null)"
grep -q '^answer You copied some text from Firefox, 2 minutes ago\.$' "$probe" ||
  fail "the question at launch was answered: $(grep '^answer ' "$probe")"
stop_app
echo "at launch: $(grep '^answer ' "$probe")"
