#!/usr/bin/env bash
# Builds the application alone with AddressSanitizer and
# UndefinedBehaviorSanitizer (the "debug" preset, build-debug/) and lets the
# explorer drive it inside a private session for as long as asked:
#
#   tests/explorer/sanitized.sh SECONDS SEEDS [EXPLORER OPTIONS...]
#
# SECONDS is the whole run's input time, shared among the seeds (a
# comma-separated list); further options go to the explorer (--shrink,
# --ignore painter, --stall-limit 4). Findings, their event lists and the app's output
# are kept in build-debug/explore/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-600}
seeds=${2:-1,2,3}
shift $(($# < 2 ? $# : 2))
jobs=${SANITIZER_BUILD_JOBS:-$(nproc)}
cd "$root"

cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs" --target quorvel quorvel-app quorvel_drag_source
exec "$root/tests/harness/with-session" python3 "$here/explorer.py" --bin "$root/build-debug/quorvel" \
  --seeds "$seeds" --total-seconds "$seconds" --out "$root/build-debug/explore" --keep-going "$@"
