#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan (the "fuzz"
# preset, build-fuzz/) and fuzzes each for FUZZ_SECONDS seconds (default 60).
#
#   tests/fuzz/run.sh [TARGET...]      all targets when none is named
#
# The committed corpus (tests/fuzz/corpus/TARGET) is read as seeds; what the
# fuzzer finds goes to build-fuzz/corpus/TARGET, so the committed corpus
# stays small. A crash leaves its input in build-fuzz/crashes/ and stops the
# run with a non-zero exit.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_BUILD_JOBS:-$(nproc)}

cd "$root"
cmake --preset fuzz ${QUORVEL_CCACHE:+-DQUORVEL_CCACHE="$QUORVEL_CCACHE"} >/dev/null
cmake --build --preset fuzz -j "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for dir in "$here"/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
mkdir -p build-fuzz/crashes
status=0
for t in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$t"
    echo "== $t (${seconds}s)"
    if ! "build-fuzz/fuzz/${t}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 -max_len=65536 \
        -artifact_prefix="build-fuzz/crashes/$t-" "build-fuzz/corpus/$t" "$here/corpus/$t" \
        2>"build-fuzz/$t.log"; then
        echo "   crashed: see build-fuzz/$t.log and build-fuzz/crashes/$t-*"
        status=1
    fi
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)|cov: " "build-fuzz/$t.log" | tail -3 | sed 's/^/   /'
done
exit $status
