#!/usr/bin/env bash
# Revenue end to end: a fake Stripe on 127.0.0.1 has a sale of $49.00 made
# two minutes ago, the key is in the session's keyring and the last look
# was ten minutes ago. The launch's refresh (the sales ticker's first one)
# finds the sale: the sale card drops out of the notch, and once it is gone
# the closed notch's revenue ear shows today's figure. Then the panel opens
# on the Revenue tool, which shows the fetched month.
# Usage (inside the session harness): revenue.sh QUORVEL_BINARY TOUR_DIR
set -euo pipefail
bin=$1
tour=$2
out="$tour/revenue"
mkdir -p "$out"
: "${HOME:?}" "${XDG_CONFIG_HOME:?}" "${XDG_DATA_HOME:?}"

name=revenue
# shellcheck source=lib/hook_texts.bash
source "$(dirname "$0")/lib/hook_texts.bash"

now=$(date +%s)
# Both sales fall on today in this run's time zone, the older one before the
# last look and the newer after it, whatever the time of day (two hours back
# is yesterday just after midnight, and the ear then shows only $49).
since_midnight=$((now - $(date -d "$(date +%F) 00:00" +%s)))
old_sale=$((now - since_midnight * 2 / 3))
last_look=$((now - since_midnight / 3))
new_sale=$((now - (since_midnight / 6 < 120 ? since_midnight / 6 : 120)))
# The fake provider: one page of balance transactions, whatever is asked.
cat >"$work/stripe.json" <<EOF2
{"object":"list","has_more":false,"data":[
 {"id":"txn_new","type":"charge","amount":4900,"currency":"usd","created":$new_sale},
 {"id":"txn_old","type":"charge","amount":1000,"currency":"usd","created":$old_sale}]}
EOF2
python3 - "$work/stripe.json" "$work/port" <<'PY' &
import http.server, sys
body = open(sys.argv[1], 'rb').read()
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if not self.headers.get('Authorization', '').startswith('Bearer rk_e2e'):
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
pids+=("$!")
for _ in $(seq 1 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

printf 'rk_e2e_key' | secret-tool store --label='Quorvel Stripe key' service app.quorvel.sales account stripe
mkdir -p "$XDG_CONFIG_HOME/Quorvel"
cat >"$XDG_CONFIG_HOME/Quorvel/defaults.json" <<EOF2
{"closedStyle": {"type": "string", "value": "agentRevenue"},
 "sales.stripe.host": {"type": "string", "value": "http://127.0.0.1:$port"},
 "sales.lastLook.stripe": {"type": "date", "value": $last_look},
 "lastTool": {"type": "string", "value": "sales"},
 "sales.range": {"type": "string", "value": "month"},
 "agentAlertSeconds": {"type": "double", "value": 3}}
EOF2

launch_app

wait_for 200 "New sale · \$49.00" || fail "no sale card"
sleep 0.6
shoot_top 700 160 "$out/e2e-sale-card.png"

# When the card has gone, the revenue ear shows today's total. The card's
# own second line names that total too ("Today $59.00"), so the ear is read
# only once the card has gone; the pointer must not rest on the card either,
# since a card the pointer rests on stays, and the notch under it cannot be
# hovered.
wait_gone 300 "New sale" || fail "the sale card did not leave"
wait_for_line 100 '^\$59' || fail "the revenue ear shows no figure"
sleep 0.5
shoot_top 700 140 "$out/e2e-revenue-ear.png"

# Open the panel on the Revenue tool: the fetched month, not sample data.
open_panel_showing 1 "ON PACE FOR" "the panel did not show the Revenue tool"
wait_for 50 '$49.00 on Stripe' || fail "the Revenue tool does not show the fetched sale"
if grep -qF "SAMPLE DATA" "$texts"; then fail "the Revenue tool shows sample data with a key stored"; fi
sleep 1.5 # the entrance and the month line's drawing
shoot_top 1000 460 "$out/e2e-revenue-tool.png"
echo "revenue: ok"
