#!/usr/bin/env bash
# Agent alerts end to end: the notch runs with the limit figure beside the
# closed notch, a status-line report of Claude Code's plan limits is there,
# and the limit ear shows its glance. Then a hook runs
# `quorvel --agent-event claude done` with a real hook JSON and transcript;
# the agent card drops out of the notch (its texts read through the test
# hook), and its Open button brings the agent's terminal window forward.
# Usage (inside the session harness): agent_alerts.sh QUORVEL_BINARY TOUR_DIR
set -euo pipefail
bin=$1
tour=$2
out="$tour/alerts"
mkdir -p "$out"
: "${HOME:?}" "${XDG_CONFIG_HOME:?}" "${XDG_DATA_HOME:?}"

mkdir -p "$XDG_CONFIG_HOME/Quorvel" "$HOME/.claude"
cat >"$XDG_CONFIG_HOME/Quorvel/defaults.json" <<'EOF2'
{"closedStyle": {"type": "string", "value": "agentLimit"}}
EOF2
# What the status-line bridge saves from Claude Code's status-line input.
mkdir -p "$XDG_DATA_HOME/Quorvel/claude"
resets=$(($(date +%s) + 2 * 3600))
printf '{"session_id":"e2e","rate_limits":{"five_hour":{"used_percentage":42,"resets_at":%s},"seven_day":{"used_percentage":17,"resets_at":%s}}}' \
  "$resets" "$((resets + 86400))" >"$XDG_DATA_HOME/Quorvel/claude/limits.json"

name=agent_alerts
# shellcheck source=lib/hook_texts.bash
source "$(dirname "$0")/lib/hook_texts.bash"
launch_app

# The limit ear: the glance of the report.
wait_for 150 "Claude Code 5-hour limit	42 percent used" || fail "the limit ear shows no glance"
sleep 0.5
shoot_top 700 140 "$out/e2e-limit-ear.png"

# The agent's "terminal": a window of its own, then another window on top.
xmessage -title e2e-terminal -geometry 300x80+40+300 "agent terminal" &
pids+=("$!")
sleep 0.5
xmessage -title other-window -geometry 300x80+420+300 "something else" &
pids+=("$!")
for _ in $(seq 1 50); do
  [ "$(xdotool getactivewindow getwindowname 2>/dev/null || true)" = "other-window" ] && break
  xdotool search --name other-window windowactivate 2>/dev/null || true
  sleep 0.1
done

# Claude Code's Stop hook: its JSON on standard input, its transcript.
transcript="$work/session.jsonl"
printf '%s\n' \
  '{"type":"user","message":{"content":"make the build green"},"timestamp":"'"$(date -u -d '-192 seconds' +%Y-%m-%dT%H:%M:%S.000Z)"'"}' \
  '{"type":"assistant","message":{"content":[{"type":"text","text":"**Build is green.** All 27 tests pass."}]}}' >"$transcript"
printf '{"session_id":"e2e","transcript_path":"%s","cwd":"%s/src/shop","hook_event_name":"Stop"}' "$transcript" "$HOME" |
  TERM_PROGRAM=xmessage "$bin" --agent-event claude done
wait_for 50 "Claude Code finished" || fail "no agent card"
grep -qF "shop Build is green. All 27 tests pass." "$texts" || fail "the card's detail line is wrong"
sleep 0.6 # the card settles
shoot_top 700 160 "$out/e2e-agent-card.png"

# Open brings the terminal forward.
line=$(grep -F "Open	" "$texts" | head -n 1) || fail "no Open button"
geometry=${line##*@}
IFS=, read -r x y w h <<<"$geometry"
move_to $((x + w / 2)) $((y + h / 2))
sleep 0.3
xdotool click 1
for _ in $(seq 1 50); do
  [ "$(xdotool getactivewindow getwindowname 2>/dev/null || true)" = "e2e-terminal" ] && break
  sleep 0.1
done
[ "$(xdotool getactivewindow getwindowname)" = "e2e-terminal" ] || fail "Open did not bring the terminal forward"
echo "agent_alerts: limit ear, agent card and Open work"
