#!/usr/bin/env bash
# The settings window end to end: the panel header's Settings button (the
# same route as the tray menu's Settings) opens it on General; typing into
# the sidebar's search narrows the page list; Ctrl+2 shows the Notch page;
# a click on its open-mode control changes the defaults file; About names the
# commit the binary was built from.
# Usage: settings_window.sh QUORVEL_BINARY TOUR_DIR (inside the session harness)
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x
bin=$1
tour=$2
mkdir -p "$tour/settings"
failure_shot=settings-window-failure.png
# shellcheck source=lib/screen.bash
source "$(dirname "$0")/lib/screen.bash"

mkdir -p "$XDG_CONFIG_HOME/Quorvel"
cat >"$XDG_CONFIG_HOME/Quorvel/defaults.json" <<'JSON'
{ "didOnboard": { "type": "bool", "value": true } }
JSON
defaults_value() {
  python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(d.get(sys.argv[2],{}).get("value",""))' \
    "$XDG_CONFIG_HOME/Quorvel/defaults.json" "$1"
}

# shellcheck source=lib/visible_texts.bash
source "$(dirname "$0")/lib/visible_texts.bash"

move_to $((cx + 600)) $((height - 100))
start_app

# Open the panel and press its Settings button.
xdotool key ctrl+alt+super+space
wait_until 5 has_line $'^Settings\t' || fail "the panel's Settings button never showed"
read -r sx sy < <(centre_of $'^Settings\t')
click_at "$sx" "$sy"
wait_until 5 has_line $'^Startup\t' || fail "the settings window did not open on General"
has_line $'^General\t' || fail "no General page"
settled || fail "the settings window did not settle"
shot && save_shot "$tour/settings/e2e-general.png"

# Search narrows the list to Tools and moves to it.
read -r fx fy < <(centre_of $'^Search\t')
click_at "$fx" "$fy"
xdotool type --delay 30 dock
wait_until 5 has_line $'^Home cards\t' || fail "searching dock did not show the Tools page"
has_line $'^Appearance\t' && fail "Appearance is still listed while searching dock"
shot && save_shot "$tour/settings/e2e-search.png"
xdotool key Escape
wait_until 5 has_line $'^Appearance\t' || fail "Escape did not clear the search"

# Ctrl+2 shows the Notch page.
xdotool key ctrl+2
wait_until 5 has_line $'^Open the notch on\t' || fail "Ctrl+2 did not show the Notch page"
settled || fail "the settings window did not settle"
# The open-mode control: its right half is Click.
line=$(grep $'^Open the notch on\t.*@' "$texts" | tail -1 | grep -o '@.*' | tr -d '@')
IFS=, read -r ox oy ow oh <<<"$line"
[ "${ow:-0}" -gt 100 ] || fail "the open-mode control has no place ($line)"
click_at $((ox + ow * 3 / 4)) $((oy + oh / 2))
wait_until 5 bash -c "grep -q '\"click\"' '$XDG_CONFIG_HOME/Quorvel/defaults.json'" ||
  fail "a click on Click did not change the defaults file"
[ "$(defaults_value openMode)" = "click" ] || fail "openMode is not click"
shot && save_shot "$tour/settings/e2e-notch.png"

# About names the build: the commit the binary was built from, with
# "-dirty" when tracked files had changes then. The checkout may have moved
# on since (a commit or a merge after the build): then HEAD's log says which
# commit it had when the build took its name (QUORVEL_BUILD_ID_FILE, the
# file the build writes the name into, dates that) or when the binary was
# linked.
read -r bx by < <(centre_of $'^About\t')
click_at "$bx" "$by"
wait_until 5 has_line $'^Version 1[.]0[.]2 [(]' || fail "About shows no version line: $(grep -e About -e Version "$texts" | tr "\t\n" "  ")"
build=$(grep -o $'^Version 1[.]0[.]2 ([^)]*)' "$texts" | tail -1 | sed 's/.*(\(.*\))/\1/')
src="$(dirname "$0")/../.."
if git -C "$src" rev-parse --show-toplevel >/dev/null 2>&1; then
  [[ "$build" =~ ^[0-9a-f]{12}(-dirty)?$ ]] || fail "About names the build [$build], not a commit"
  built=${build%-dirty}
  had() { [[ "$(git -C "$src" rev-parse -q --verify "$1^{commit}" 2>/dev/null)" == "$built"* ]]; }
  named=""
  had HEAD && named=1
  for file in "${QUORVEL_BUILD_ID_FILE:-}" "$bin"; do
    [ -z "$named" ] && [ -n "$file" ] && [ -e "$file" ] && had "HEAD@{@$(stat -L -c %Y "$file")}" && named=1
  done
  [ -n "$named" ] || fail "About names $build, neither the checkout's commit $(git -C "$src" rev-parse --short=12 HEAD) nor the one it had at build time"
fi
sleep 0.5
shot && save_shot "$tour/settings/e2e-about.png"
stop_app
rm -rf "$hook"
echo "settings window: ok"
