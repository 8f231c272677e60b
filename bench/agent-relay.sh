#!/usr/bin/env bash
# Times the hook relay: `quorvel --agent-event` as an agent's hook runs it,
# with a real hook JSON on standard input and a transcript of 2 MB, chained
# to /bin/true as a Codex notify line would be; beside it /bin/true alone.
# Median wall time and CPU time (user + system) over RUNS runs (50 by
# default), without the application and with it running, inside a private
# session (bus, display) from tests/harness/with-session.
#   bench/agent-relay.sh [build/quorvel]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-$here/../build/quorvel}")
runs=${RUNS:-50}
exec "$here/../tests/harness/with-session" python3 - "$binary" "$runs" <<'PY'
import json, os, resource, statistics, subprocess, sys, tempfile, time

binary, runs = sys.argv[1], int(sys.argv[2])
folder = tempfile.mkdtemp()
transcript = os.path.join(folder, "t.jsonl")
with open(transcript, "w") as f:
    line = json.dumps({"type": "assistant", "message": {"content": [{"type": "text", "text": "x" * 2000}]}})
    prompt = json.dumps({"type": "user", "message": {"content": "go"}, "timestamp": "2025-10-09T08:00:00.000Z"})
    for i in range(1000):
        f.write((prompt if i % 50 == 0 else line) + "\n")
hook_input = json.dumps({"session_id": "s", "transcript_path": transcript, "cwd": "/home/u/shop",
                         "hook_event_name": "Stop"}).encode()
codex_json = json.dumps({"type": "agent-turn-complete", "cwd": "/w/api", "last-assistant-message": "done"})

def measure(argv, stdin):
    walls, cpus = [], []
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run(argv, input=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        walls.append(time.perf_counter() - start)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpus.append((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime))
    return statistics.median(walls) * 1000, statistics.median(cpus) * 1000

cases = [
    ("/bin/true", ["/bin/true"], b""),
    ("claude done (stdin + 2 MB transcript)", [binary, "--agent-event", "claude", "done"], hook_input),
    ("codex done --then /bin/true", [binary, "--agent-event", "codex", "done", "--then", "/bin/true", codex_json], b""),
    ("codex done --then true (along PATH)", [binary, "--agent-event", "codex", "done", "--then", "true", codex_json], b""),
]

def report(title):
    print(f"{title}: median of {runs} runs")
    for name, argv, stdin in cases:
        wall, cpu = measure(argv, stdin)
        print(f"  {name:40s} wall {wall:7.2f} ms   cpu {cpu:7.2f} ms")

report("without the application")
app = subprocess.Popen([binary], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(3)
try:
    report("with the application running")
finally:
    app.terminate()
    app.wait(10)
PY
