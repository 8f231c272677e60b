#!/usr/bin/env bash
# Builds the view and tool test executables with AddressSanitizer and
# UndefinedBehaviorSanitizer (the "debug" preset, build-debug/) and runs
# their unit tests, one executable at a time, each as one process:
#
#   tests/sanitizers/run.sh [AREA...]   design, shell and every tool_* area when none is named
#
# A finding stops its executable with a non-zero exit; the report is in
# build-debug/sanitizers/AREA.log and the run ends non-zero. Leaks are not
# checked: Qt, fontconfig and GLib keep process-lifetime allocations that
# LeakSanitizer reports by the hundred, which would hide a real finding.
# Integration tests need the session harness and stay with `make test`.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
jobs=${SANITIZER_BUILD_JOBS:-$(nproc)}
cd "$root"

areas=("$@")
if [ ${#areas[@]} -eq 0 ]; then
    mapfile -t areas < <(sed -nE 's/^quorvel_test_area\(((design|shell|tool_[a-z]+)) .*/\1/p' tests/CMakeLists.txt)
fi
targets=()
for a in "${areas[@]}"; do targets+=("${a}_tests"); done

start=$(date +%s)
cmake --preset debug ${QUORVEL_CCACHE:+-DQUORVEL_CCACHE="$QUORVEL_CCACHE"} >/dev/null
cmake --build --preset debug -j "$jobs" --target "${targets[@]}"
built=$(date +%s)
echo "built ${#targets[@]} executables in $((built - start)) s"

export QT_QPA_PLATFORM=offscreen TZ=UTC LANG=C.UTF-8
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=0:detect_odr_violation=0:suppressions=$here/asan.supp"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp"
mkdir -p build-debug/sanitizers
# Tests that check what a fresh process has not loaded yet (CTest gives
# every case a process of its own): each runs alone, after the rest of its
# executable.
declare -A alone=(
    [tool_mirror]="MirrorToolTest.TheRealBackendOnAMachineWithoutACameraStaysIdle"
)
status=0
run() { # AREA LOG FILTER
    local t0
    t0=$(date +%s)
    if "build-debug/tests/${1}_tests" --gtest_filter="$3" >"$2" 2>&1; then
        echo "ok      $1 ($(($(date +%s) - t0)) s)"
    else
        echo "FAILED  $1 ($(($(date +%s) - t0)) s): see $2"
        grep -m3 -E "ERROR: AddressSanitizer|runtime error:|\[  FAILED  \]" "$2" | sed 's/^/   /' || true
        status=1
    fi
}
for a in "${areas[@]}"; do
    separate=${alone[$a]:-}
    if [ -z "$separate" ]; then
        run "$a" "build-debug/sanitizers/$a.log" '-*Integration*'
        continue
    fi
    run "$a" "build-debug/sanitizers/$a.log" "-*Integration*:${separate// /:}"
    for t in $separate; do
        run "$a" "build-debug/sanitizers/$a.${t##*.}.log" "$t"
    done
done
echo "ran in $(($(date +%s) - built)) s"
exit $status
