#!/usr/bin/env bash
# A package build's first steps: a clean tree configured and an ordinary
# source compiled with a home folder that cannot be used (HOME names a plain
# file, which stops root as well as anyone), no runtime folder, no cache
# folders and a temporary folder of the test's own. Both must succeed and
# write nothing outside the build tree. The object is then compiled again
# with HOME an empty folder that can be written (as root would find its
# home), which must stay empty.
# Usage: only_its_tree.sh SOURCE_DIR
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "build tree: $*" >&2; exit 1; }

: >"$tmp/home"
mkdir "$tmp/tmp" "$tmp/build" "$tmp/home-folder"
# Only what a package build's environment is sure to hold.
as_packager() { # HOME COMMAND...
  local home=$1
  shift
  env -i PATH="$PATH" HOME="$home" TMPDIR="$tmp/tmp" LANG=C.UTF-8 "$@" >"$tmp/log" 2>&1
}
# Nothing but the build tree and the test's own files in $tmp, the home
# untouched and the temporary folder empty.
only_the_tree() {
  [ -f "$tmp/home" ] && [ ! -s "$tmp/home" ] || fail "$1: the home was touched"
  local outside
  outside=$(cd "$tmp" && find . -mindepth 1 -not -path './build' -not -path './build/*' \
    -not -path ./home -not -path ./home-folder -not -path ./tmp -not -path ./log)
  [ -z "$outside" ] || fail "$1: wrote outside the build tree: $outside"
}

as_packager "$tmp/home" cmake -S "$src" -B "$tmp/build" -G Ninja -DCMAKE_BUILD_TYPE=Release ||
  fail "configure failed without a usable home: $(cat "$tmp/log")"
only_the_tree "configure"

# Two ordinary sources: one of the first library, compiled against the
# precompiled header it needs (the first compiles of a package build), and
# the fuzz replay driver, which uses none, so a compiler cache would keep it.
kit=$(cd "$tmp/build" && ninja -t targets all | sed -nE 's|^(QuorvelKit/Base/CMakeFiles/[^:]*\.o):.*|\1|p' | head -n 1)
[ -n "$kit" ] || fail "no object of QuorvelKit/Base in the build"
# A packager's compiler and flags bring warnings of their own (GCC 12 at
# CMake's Release -O3 warns where -O2 does not): a plain build never turns
# them into errors.
commands=$(cd "$tmp/build" && ninja -t commands "$kit")
if grep -qE -- '(^| )-Werror( |$)' <<<"$commands"; then
  fail "a plain build compiles with -Werror: a packager's compiler warning fails the package"
fi
objects=("$kit" tests/fuzz/CMakeFiles/quorvel_fuzz_replay_main.dir/ReplayMain.cpp.o)
as_packager "$tmp/home" cmake --build "$tmp/build" --target "${objects[@]}" ||
  fail "compiling failed without a usable home: $(cat "$tmp/log")"
for object in "${objects[@]}"; do
  [ -s "$tmp/build/$object" ] || fail "$object was not made"
done
only_the_tree "compile"

# The same compiles with a home that can be written: it stays empty.
for object in "${objects[@]}"; do rm "$tmp/build/$object"; done
as_packager "$tmp/home-folder" cmake --build "$tmp/build" --target "${objects[@]}" ||
  fail "compiling failed with a home: $(cat "$tmp/log")"
[ -z "$(ls -A "$tmp/home-folder")" ] || fail "wrote into the home: $(cd "$tmp/home-folder" && find .)"
only_the_tree "compile with a home"
echo "build tree: ok"
