# The notch's end-to-end scripts run as a returning user: the onboarding
# was finished and this build's release notes were seen, so neither the
# onboarding window nor What's New comes up over the notch.
# first_run_done adds the two keys to the defaults file (creating it when
# missing) and keeps any value the script wrote itself.
first_run_done() {
  local file="$XDG_CONFIG_HOME/Quorvel/defaults.json"
  local version
  version=$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../../../CMakeLists.txt")
  mkdir -p "$(dirname "$file")"
  python3 - "$file" "$version" <<'PY'
import json, os, sys
path, version = sys.argv[1], sys.argv[2]
data = {}
if os.path.exists(path) and os.path.getsize(path) > 0:
    with open(path) as f:
        data = json.load(f)
data.setdefault("didOnboard", {"type": "bool", "value": True})
data.setdefault("whatsNew.lastSeen", {"type": "string", "value": version})
with open(path, "w") as f:
    json.dump(data, f)
PY
}
