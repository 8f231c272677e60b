#!/usr/bin/env bash
# A packager's build id reaches the program byte for byte: the generated
# source is compiled with a small main that prints buildIdentifier(), and
# the printed name must equal the id given. An id with a control character
# is refused with a message instead.
# Usage: build_id.sh SOURCE_DIR
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "build id: $*" >&2; exit 1; }
cat >"$tmp/main.cpp" <<'CPP'
#include "Quorvel/App/BuildId.h"
#include <cstdio>
int main() { std::fputs(Quorvel::buildIdentifier(), stdout); }
CPP

ids=(
  '1:1.0.2-1~deb12u1'
  'with space; and "quotes" \ back\slash ??= $HOME ${x} @x@'
  'café-1?'
  '1.0+git20260101.abc'
)
for id in "${ids[@]}"; do
  printf '%s' "$id" >"$tmp/id.txt"
  cmake -DSOURCE_DIR="$tmp" -DOUTPUT="$tmp/BuildId.cpp" -DOVERRIDE_FILE="$tmp/id.txt" \
    -P "$src/cmake/BuildId.cmake" >"$tmp/log" 2>&1 || fail "[$id] refused: $(cat "$tmp/log")"
  c++ -std=c++20 -Wall -Werror -I"$src" -o "$tmp/print" "$tmp/main.cpp" "$tmp/BuildId.cpp" 2>"$tmp/log" ||
    fail "[$id] does not compile: $(cat "$tmp/log")"
  shown=$("$tmp/print")
  [ "$shown" = "$id" ] || fail "[$id] became [$shown]"
done

# A control character: refused, and the message says why.
printf 'one\ntwo' >"$tmp/id.txt"
rm -f "$tmp/BuildId.cpp"
if cmake -DSOURCE_DIR="$tmp" -DOUTPUT="$tmp/BuildId.cpp" -DOVERRIDE_FILE="$tmp/id.txt" \
  -P "$src/cmake/BuildId.cmake" >"$tmp/log" 2>&1; then
  fail "an id with a line break was accepted"
fi
grep -q "control character" "$tmp/log" || fail "the refusal does not say why: $(cat "$tmp/log")"
[ ! -e "$tmp/BuildId.cpp" ] || fail "a refused id still wrote a source"
echo "build id: ok"
