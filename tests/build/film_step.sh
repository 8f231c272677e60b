#!/usr/bin/env bash
# The welcome film's build step as a package build runs it: a home folder
# that cannot be written (here HOME names a plain file, which stops root as
# well as anyone), no runtime folder, a temporary folder of the test's own
# and no cache folder given. The step must succeed and write nothing outside
# the build tree (the temporary folder stays empty; the renderer's runtime
# folder is a private one in the tree); a cache folder that cannot be
# written is a warning; a writable one keeps the film for the next build
# tree.
# Usage: film_step.sh SOURCE_DIR RENDERER
set -euo pipefail
src=$1
renderer=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "film step: $*" >&2; exit 1; }

printf 'cmake/WelcomeFilm.cmake\n' >"$tmp/inputs.txt"
: >"$tmp/home"
mkdir "$tmp/tmp"
run_step() { # BUILD_DIR RENDERER [CACHE_DIR]
  env -u XDG_CACHE_HOME -u XDG_RUNTIME_DIR HOME="$tmp/home" TMPDIR="$tmp/tmp" cmake -DRENDERER="$2" -DOUTPUT="$1/Welcome.webm" \
    -DSOURCE_DIR="$src" -DINPUTS_FILE="$tmp/inputs.txt" -DWORK_DIR="$1/welcome-film-work" \
    ${3:+-DCACHE_DIR="$3"} -P "$src/cmake/WelcomeFilm.cmake"
}

# No cache folder: the film is made and only the build tree changed.
mkdir "$tmp/build"
run_step "$tmp/build" "$renderer" >"$tmp/log" 2>&1 || fail "failed without a writable home: $(cat "$tmp/log")"
[ -s "$tmp/build/Welcome.webm" ] || fail "no film was made"
[ -f "$tmp/home" ] && [ ! -s "$tmp/home" ] || fail "the home was touched"
outside=$(cd "$tmp" && find . -mindepth 1 -not -path './build*' -not -name home -not -name inputs.txt -not -name log \
  -not -path ./tmp)
[ -z "$outside" ] || fail "wrote outside the build tree: $outside"
[ -z "$(ls -A "$tmp/tmp")" ] || fail "wrote into the temporary folder: $(cd "$tmp/tmp" && find .)"
[ "$(stat -c %a "$tmp/build/welcome-film-work/runtime")" = 700 ] ||
  fail "the renderer had no private runtime folder in the tree"

# A cache folder that cannot be made: a warning, and the film still made.
mkdir "$tmp/build2"
run_step "$tmp/build2" "$renderer" "$tmp/home/quorvel-film" >"$tmp/log" 2>&1 ||
  fail "an unwritable cache failed the build: $(cat "$tmp/log")"
[ -s "$tmp/build2/Welcome.webm" ] || fail "no film was made beside an unwritable cache"
grep -q "cannot keep the film in the cache folder" "$tmp/log" || fail "no warning about the cache: $(cat "$tmp/log")"

# A writable cache keeps the film: the next build tree takes it without
# rendering (the renderer given then would fail).
mkdir "$tmp/build3" "$tmp/build4"
run_step "$tmp/build3" "$renderer" "$tmp/cache" >"$tmp/log" 2>&1 || fail "a writable cache failed: $(cat "$tmp/log")"
[ "$(find "$tmp/cache" -name '*.webm' | wc -l)" -eq 1 ] || fail "the cache holds no film"
[ -z "$(find "$tmp/cache" -name '*.partial')" ] || fail "a partial film was left in the cache"
run_step "$tmp/build4" /bin/false "$tmp/cache" >"$tmp/log" 2>&1 || fail "the cached film was not used: $(cat "$tmp/log")"
cmp -s "$tmp/build3/Welcome.webm" "$tmp/build4/Welcome.webm" || fail "the cached film differs"
echo "film step: ok"
