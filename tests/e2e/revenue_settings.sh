#!/usr/bin/env bash
# The Revenue settings page end to end: a key typed into the Stripe section
# and saved with Return lands in the session's keyring, the revenue service
# fetches with it from a fake Stripe on 127.0.0.1 and the closed notch's
# revenue ear shows today's figure; Space after "Test Connection" tests
# again and leaves the key stored; "Remove key" asks, then deletes the item and the
# service drops back to no provider (the tool's sample data), so the ear's
# figure goes.
# Usage (inside the session harness): revenue_settings.sh QUORVEL_BINARY TOUR_DIR
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x
bin=$1
tour=$2
out="$tour/revenue-settings"
mkdir -p "$out"
failure_shot=revenue-settings/e2e-failure.png
# shellcheck source=lib/screen.bash
source "$(dirname "$0")/lib/screen.bash"

# shellcheck source=lib/visible_texts.bash
source "$(dirname "$0")/lib/visible_texts.bash"
server_pid=""
cleanup_all() {
  stop_app
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$hook" "$work"
}
trap cleanup_all EXIT

now_s=$(date +%s)
# The fake provider: today's sale for the one key it knows, 401 otherwise;
# every Authorization it sees goes to a log.
cat >"$work/stripe.json" <<JSON
{"object":"list","has_more":false,"data":[
 {"id":"txn_e2e","type":"charge","amount":4900,"currency":"usd","created":$((now_s - 120))}]}
JSON
python3 - "$work/stripe.json" "$work/port" "$work/auth.log" <<'PY' &
import http.server, sys
body = open(sys.argv[1], 'rb').read()
log = sys.argv[3]
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        auth = self.headers.get('Authorization', '')
        with open(log, 'a') as f:
            f.write(self.path.split('?')[0] + ' ' + auth + '\n')
        if auth != 'Bearer rk_e2e_typed':
            self.send_response(401); self.end_headers(); return
        payload = body if self.path.startswith('/v1/balance_transactions') else b'{"object":"list","has_more":false,"data":[]}'
        self.send_response(200)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)
    def log_message(self, *a): pass
s = http.server.HTTPServer(('127.0.0.1', 0), H)
open(sys.argv[2], 'w').write(str(s.server_port))
s.serve_forever()
PY
server_pid=$!
for _ in $(seq 1 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

secret-tool clear service app.quorvel.sales account stripe 2>/dev/null || true
mkdir -p "$XDG_CONFIG_HOME/Quorvel"
cat >"$XDG_CONFIG_HOME/Quorvel/defaults.json" <<JSON
{"closedStyle": {"type": "string", "value": "agentRevenue"},
 "sales.stripe.host": {"type": "string", "value": "http://127.0.0.1:$port"},
 "sales.lastLook.stripe": {"type": "date", "value": $now_s}}
JSON

move_to $((cx + 600)) $((height - 100))
start_app

# The settings window on the Revenue page.
xdotool key ctrl+alt+super+space
wait_until 5 has_line $'^Settings\t' || fail "the panel's Settings button never showed"
read -r sx sy < <(centre_of $'^Settings\t')
click_at "$sx" "$sy"
wait_until 5 has_line $'^Startup\t' || fail "the settings window did not open"
xdotool key ctrl+7
wait_until 5 has_line $'^Stripe API key\t' || fail "Ctrl+7 did not show the Revenue page"
sleep 0.5
has_line $'^Not connected\t' || fail "the Stripe section does not say Not connected"
shot && save_shot "$out/e2e-empty.png"

# Type the key with spaces around it and press Return.
read -r kx ky < <(centre_of $'^Stripe API key\t')
click_at "$kx" "$ky"
sleep 0.2
xdotool type --delay 20 '  rk_e2e_typed  '
xdotool key Return
wait_until 5 has_line $'^Saved to keyring\t' || fail "the section never said Saved to keyring"
[ "$(secret-tool lookup service app.quorvel.sales account stripe)" = "rk_e2e_typed" ] ||
  fail "the keyring does not hold the trimmed key"
shot && save_shot "$out/e2e-saved.png"

# The service fetches from the fake provider with the typed key, and the
# closed notch's ear shows today's figure once the window is out of the way.
wait_until 15 grep -q '^/v1/balance_transactions Bearer rk_e2e_typed$' "$work/auth.log" ||
  fail "the revenue service never fetched with the typed key"
wait_until 20 has_text '$49' || fail "the revenue ear shows no figure after the key was saved"

# Test Connection turns itself off while it runs; the keyboard stays with
# it, so a Space pressed then or after tests again and removes nothing.
read -r tx ty < <(centre_of $'^Test Connection\t')
click_at "$tx" "$ty"
xdotool key space
wait_until 10 has_line $'^Works. Today: ' || fail "Test Connection never reported"
xdotool key space
sleep 0.3
wait_until 10 has_line $'^Works. Today: ' || fail "Space on Test Connection did not test again"
[ "$(secret-tool lookup service app.quorvel.sales account stripe)" = "rk_e2e_typed" ] ||
  fail "Space after Test Connection removed the stored key"
has_line $'^Connected\t' || fail "Space after Test Connection disconnected Stripe"
shot && save_shot "$out/e2e-tested-by-keyboard.png"

# Remove the key: the first click asks, the second removes; the keyring
# item goes, and so does the fetched figure.
read -r rx ry < <(centre_of $'^Remove key\t')
click_at "$rx" "$ry"
wait_until 5 has_line $'^Remove key?\t' || fail "Remove key did not ask first"
[ "$(secret-tool lookup service app.quorvel.sales account stripe)" = "rk_e2e_typed" ] ||
  fail "the first click on Remove key removed the key"
click_at "$rx" "$ry"
wait_until 5 has_line $'^Key removed\t' || fail "the section never said Key removed"
[ -z "$(secret-tool lookup service app.quorvel.sales account stripe 2>/dev/null || true)" ] ||
  fail "the key is still in the keyring"
wait_until 15 lacks_text '$49' || fail "the revenue ear still shows the fetched figure after removal"
shot && save_shot "$out/e2e-removed.png"
stop_app
echo "revenue settings: ok"
