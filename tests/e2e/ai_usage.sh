#!/usr/bin/env bash
# AI Usage end to end: a Claude Code log with today's replies in a fresh
# HOME, the panel opened on the AI Usage tool, and today's token figure read
# back from what the tool shows (the test hook lists the visible widgets'
# accessible texts and places); then Claude Code is connected through the
# confirm card, its status line reports limits through the bridge, and the
# limits show after a refresh.
# Usage (inside the session harness): ai_usage.sh QUORVEL_BINARY TOUR_DIR
set -euo pipefail
bin=$1
tour=$2
out="$tour/ai-usage"
mkdir -p "$out"

: "${HOME:?}" "${XDG_CONFIG_HOME:?}"

# Two replies today: 1000 + 2345 + 0 + 9000 = 12345 and 1000 + 500 + 0 + 0 =
# 1500 tokens, so today's figure reads 13.8k.
project="$HOME/.claude/projects/-home-tester-quorvel"
mkdir -p "$project"
now=$(date -u +%Y-%m-%dT%H:%M:%S.000Z)
cwd="$HOME/src/quorvel"
cat >"$project/e2e-session.jsonl" <<EOF
{"type":"user","timestamp":"$now","sessionId":"e2e-session","cwd":"$cwd","uuid":"u-1","message":{"role":"user","content":"count my tokens"}}
{"type":"assistant","timestamp":"$now","sessionId":"e2e-session","cwd":"$cwd","requestId":"req_1","message":{"id":"msg_e2e1","model":"claude-opus-4-1","usage":{"input_tokens":1000,"output_tokens":2345,"cache_creation_input_tokens":0,"cache_read_input_tokens":9000}}}
{"type":"assistant","timestamp":"$now","sessionId":"e2e-session","cwd":"$cwd","requestId":"req_2","message":{"id":"msg_e2e2","model":"claude-opus-4-1","usage":{"input_tokens":1000,"output_tokens":500,"cache_creation_input_tokens":0,"cache_read_input_tokens":0}}}
EOF
expected="13.8k"

# Open on the AI Usage tool.
mkdir -p "$XDG_CONFIG_HOME/Quorvel"
cat >"$XDG_CONFIG_HOME/Quorvel/defaults.json" <<'EOF'
{"lastTool": {"type": "string", "value": "aiUsage"}}
EOF

name=ai_usage
# shellcheck source=lib/hook_texts.bash
source "$(dirname "$0")/lib/hook_texts.bash"
launch_app

# Rest on the notch until the panel opens, then keep the pointer inside it.
open_panel_showing 1.5 "Local files only" "the panel did not show the AI Usage tool"

# The tokens card's accessibility value starts with today's figure.
if ! wait_for 150 "Tokens today	$expected. "; then
  echo "ai_usage: today's figure $expected not on screen" >&2
  cat "$texts" >&2 || true
  import -window root "$out/e2e-failed.png" || true
  exit 1
fi
grep -F "Tokens today" "$texts"
sleep 1.5 # let the entrance and the heat sweep finish for the picture
import -window root "$out/e2e-panel.png" || true
echo "ai_usage: today's figure $expected is on screen"

# Clicks the centre of the first visible widget whose line starts with $1.
click_on() {
  local place
  place=$(grep -F -- "$1" "$texts" | head -1 | sed -n 's/.*	@\([0-9-]*\),\([0-9-]*\),\([0-9]*\),\([0-9]*\)$/\1 \2 \3 \4/p')
  [ -n "$place" ] || { echo "ai_usage: no '$1' on screen" >&2; cat "$texts" >&2; return 1; }
  read -r x y w h <<<"$place"
  move_to $((x + w / 2)) $((y + h / 2))
  sleep 0.2
  xdotool click 1
}

# Connect Claude Code: the limits card's button asks first, the confirm
# card's button installs the status-line bridge into ~/.claude/settings.json.
click_on "Connect	"
wait_for 50 "Cancel	" || { echo "ai_usage: no confirm card" >&2; cat "$texts" >&2; exit 1; }
import -window root "$out/e2e-confirm.png" || true
click_on "Connect	"
if ! wait_for 80 "Plan limits	Claude Code reports its limits after its next reply."; then
  echo "ai_usage: the bridge was not connected" >&2
  cat "$texts" >&2
  exit 1
fi
grep -q "quorvel-claude-bridge" "$HOME/.claude/settings.json" || {
  echo "ai_usage: settings.json does not run the bridge" >&2
  exit 1
}

# Claude Code runs its status line with its limits; a refresh shows them.
bridge="${XDG_DATA_HOME:-$HOME/.local/share}/Quorvel/claude/bin/quorvel-claude-bridge"
resets=$(($(date +%s) + 2 * 3600 + 14 * 60))
line=$(printf '{"session_id":"e2e-session","rate_limits":{"five_hour":{"used_percentage":42,"resets_at":%s},"seven_day":{"used_percentage":67,"resets_at":%s}}}' \
  "$resets" "$((resets + 86400))" | "$bridge")
[ "$line" = "5h 42% · week 67%" ] || { echo "ai_usage: bridge printed '$line'" >&2; exit 1; }
click_on "Refresh	"
if ! wait_for 80 "5-hour limit	42 percent used. Resets in 2h 1"; then
  echo "ai_usage: the plan limits did not show" >&2
  cat "$texts" >&2
  exit 1
fi
grep -F "limit	" "$texts"
sleep 1.2 # the rings fill
import -window root "$out/e2e-limits.png" || true
echo "ai_usage: connected, limits on screen"
