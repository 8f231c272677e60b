#!/usr/bin/env bash
# Times Quorvel's log scanner against ccusage on the same synthetic corpus.
#
#   bench/compare.sh [SIZE...]        sizes as gen-logs takes them (default: 100M 1G)
#
# For each size it makes (once) a corpus under bench/.corpus/SIZE with
# build/bench/gen-logs, then measures with /usr/bin/time (wall, user+system
# CPU, peak RSS), best of RUNS (default 3):
#   (a) Quorvel's full scan of the Claude Code logs (build/bench/scan-logs);
#   (b) an incremental scan after appending 1 MiB to one log (the time the
#       scanner reports for the second scan of the same process);
#   (c) ccusage 20.0.24, installed by this script with npm into bench/.peer
#       (never committed), its native binary called directly with
#       `claude daily --json --offline`, with and without --single-thread.
# Then it compares the per-day totals of (a) with ccusage's totalTokens and
# prints any day that differs. Build first: cmake --build --preset default.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD_DIR:-$root/build}
runs=${RUNS:-3}
peer=$here/.peer
corpora=$here/.corpus
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(100M 1G)

for tool in gen-logs scan-logs; do
    [ -x "$build/bench/$tool" ] || { echo "missing $build/bench/$tool: build first" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 1; }

ccusage=$peer/node_modules/@ccusage/ccusage-linux-x64/bin/ccusage
if [ ! -f "$ccusage" ]; then
    mkdir -p "$peer"
    npm install --prefix "$peer" --no-audit --no-fund --no-save ccusage@20.0.24 >/dev/null
fi
chmod +x "$ccusage"

# best_of LABEL CMD...: runs CMD $runs times; prints "wall cpu rss_mb" of the
# run with the least CPU time.
best_of() {
    local best="" t
    for _ in $(seq "$runs"); do
        /usr/bin/time -o "$corpora/.time" -f "%e %U %S %M" "$@" >"$corpora/.out" 2>/dev/null
        t=$(awk '{printf "%.2f %.2f %.0f", $1, $2 + $3, $4 / 1024}' "$corpora/.time")
        if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN{split(a,x," ");split(b,y," ");exit !(x[2]<y[2])}'; then
            best=$t
            cp "$corpora/.out" "$corpora/.best"
        fi
    done
    echo "$best"
}

mkdir -p "$corpora"
echo "| corpus | run | wall s | CPU s | peak RSS MB |"
echo "|---|---|---|---|---|"
for size in "${sizes[@]}"; do
    home=$corpora/$size
    if [ ! -f "$home/truth.json" ]; then
        rm -rf "$home"
        "$build/bench/gen-logs" "$home" --bytes "$size" >/dev/null
    fi
    [ -f "$corpora/append-1M.jsonl" ] || "$build/bench/gen-logs" --append-chunk "$corpora/append-1M.jsonl" --bytes 1M >/dev/null
    now=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["now"])' "$home/truth.json")
    claude_bytes=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["bytes"]["claude"])' "$home/truth.json")
    label="$size ($((claude_bytes / 1048576)) MiB Claude Code)"

    r=$(best_of "$build/bench/scan-logs" "$home" --now "$now" --only claude)
    cp "$corpora/.best" "$corpora/quorvel-$size.json"
    read -r wall cpu rss <<<"$r"
    echo "| $label | Quorvel full scan, 1 thread | $wall | $cpu | $rss |"

    # The incremental scan appends to a log and puts it back afterwards.
    target=$(find "$home/.claude/projects" -name '*.jsonl' | LC_ALL=C sort | sed -n 1p)
    size_before=$(stat -c %s "$target")
    "$build/bench/scan-logs" "$home" --now "$now" --only claude --append "$corpora/append-1M.jsonl" "$target" \
        >"$corpora/incremental.json"
    truncate -s "$size_before" "$target"
    python3 - "$corpora/incremental.json" "$label" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1])]
inc = [r for r in rows if r["scan"] == "incremental"][0]
print(f"| {sys.argv[2]} | Quorvel incremental scan (+1 MiB) | {inc['wallSeconds']:.4f} | {inc['cpuSeconds']:.4f} | {inc['peakRssBytes'] / 1048576:.0f} |")
PY

    for mode in "" "--single-thread"; do
        r=$(HOME=$home TZ=UTC best_of "$ccusage" claude daily --json --offline $mode)
        cp "$corpora/.best" "$corpora/ccusage-$size$mode.json"
        read -r wall cpu rss <<<"$r"
        echo "| $label | ccusage 20.0.24 ${mode:-(all threads)} | $wall | $cpu | $rss |"
    done

    python3 - "$corpora/quorvel-$size.json" "$corpora/ccusage-$size.json" "$size" <<'PY' >&2
import json, sys
ours = {}
for line in open(sys.argv[1]):
    o = json.loads(line)
    if o["provider"] == "claude":
        ours = {k: v["tokens"] for k, v in o["days"].items()}
theirs = {d["date"]: d["totalTokens"] for d in json.load(open(sys.argv[2]))["daily"]}
diff = {k: (ours.get(k), theirs.get(k)) for k in sorted(set(ours) | set(theirs)) if ours.get(k) != theirs.get(k)}
print(f"{sys.argv[3]}: {len(ours)} days; per-day totals differing from ccusage: {len(diff)}")
for k, (a, b) in list(diff.items())[:20]:
    print(f"  {k}: quorvel {a}  ccusage {b}")
PY
done
rm -f "$corpora/.time" "$corpora/.out" "$corpora/.best"
