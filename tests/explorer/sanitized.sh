#!/usr/bin/env bash
# Builds the application alone, optimised (-O1 -g) with AddressSanitizer and
# UndefinedBehaviorSanitizer (the "explore" preset, build-explore/), and lets
# the explorer drive it inside a private session for as long as asked:
#
#   tests/explorer/sanitized.sh SECONDS SEEDS [EXPLORER OPTIONS...]
#
# SECONDS is the whole run's input time, shared among the seeds (a
# comma-separated list); further options go to the explorer (--shrink,
# --every-tool). The sanitizers' own docs advise an optimised build: at -O0
# (the "debug" preset that `make test-asan` uses) the app is slow enough that
# the explorer's 2 s stall limit would report the build, not the app.
# Findings, their event lists and the app's output are kept in
# build-explore/explore/. FILM_CACHE names the folder of rendered welcome
# films that `make build` keeps.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-600}
seeds=${2:-1,2,3}
shift $(($# < 2 ? $# : 2))
jobs=${SANITIZER_BUILD_JOBS:-$(nproc)}
cd "$root"

configure=(cmake --preset explore)
[ -n "${QUORVEL_CCACHE:-}" ] && configure+=(-DQUORVEL_CCACHE="$QUORVEL_CCACHE")
[ -n "${FILM_CACHE:-}" ] && configure+=(-DQUORVEL_FILM_CACHE="$FILM_CACHE")
"${configure[@]}" >/dev/null
cmake --build --preset explore -j "$jobs" --target quorvel quorvel-app quorvel_drag_source
exec "$root/tests/harness/with-session" python3 "$here/explorer.py" --bin "$root/build-explore/quorvel" \
  --seeds "$seeds" --total-seconds "$seconds" --out "$root/build-explore/explore" --keep-going "$@"
