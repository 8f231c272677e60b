#!/usr/bin/env bash
# Choosing a city in the Weather tool end to end, with the forecast served
# from 127.0.0.1: "Victoria, Canada" goes straight to Victoria, British
# Columbia (not the Seychelles' capital), and the bare "London" offers its
# namesakes, of which a click picks London, Ontario.
# Usage (inside the session harness): weather_city.sh QUORVEL_BINARY TOUR_DIR
set -euo pipefail
bin=$1
tour=$2
out="$tour/weather"
mkdir -p "$out"
: "${HOME:?}" "${XDG_CONFIG_HOME:?}"

name=weather_city
# shellcheck source=lib/hook_texts.bash
source "$(dirname "$0")/lib/hook_texts.bash"
# shellcheck source=lib/serve_file.bash
source "$(dirname "$0")/lib/serve_file.bash"

fixture="$(cd "$(dirname "$0")/.." && pwd)/fixtures/weather/oslo-compact.json"
serve_file "$fixture"

place_name() { python3 -c 'import json,sys; print(json.loads(sys.argv[1] or "null") and json.loads(sys.argv[1]).get("name") or "")' "$(stored weather.place)"; }
place_is() { [ "$(place_name)" = "$1" ]; }
# No select-all first: after "Change city" the field holds the name typed
# last, selected, and what is typed replaces it.
type_city() {
  click_on "e.g. Istanbul"
  sleep 0.2
  xdotool type --delay 40 "$1"
  xdotool key Return
}

start_app "{\"lastTool\": {\"type\": \"string\", \"value\": \"weather\"},
 \"weather.baseURL\": {\"type\": \"string\", \"value\": \"http://127.0.0.1:$port\"}}" "e.g. Istanbul"

type_city "Victoria, Canada"
wait_tenths 100 place_is "Victoria, British Columbia" || fail "Victoria, Canada did not give Victoria, British Columbia (stored: $(place_name))"
wait_for 100 "Victoria, British Columbia" || fail "the forecast does not name Victoria, British Columbia"
sleep 1
shoot_top 900 330 "$out/e2e-victoria-canada.png"
echo "weather_city: Victoria, Canada gives Victoria, British Columbia"

# A name with several places: the list names each with its region and
# country, and a click picks one.
click_on "Change city	"
wait_for 50 "e.g. Istanbul" || fail "Change city did not bring the city field back"
type_city "London"
wait_for 100 "London — Ontario, Canada" || fail "London did not offer London, Ontario"
grep -qF "London — East and South East England, United Kingdom" "$texts" || fail "the list lacks London, United Kingdom"
sleep 1
shoot_top 900 330 "$out/e2e-london-choices.png"
click_on "London — Ontario, Canada"
wait_tenths 100 place_is "London, Ontario" || fail "the click did not pick London, Ontario (stored: $(place_name))"
wait_for 100 "London, Ontario" || fail "the forecast does not name London, Ontario"
echo "weather_city: London offers its namesakes and a click picks London, Ontario"
