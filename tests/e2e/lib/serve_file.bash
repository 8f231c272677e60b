# A loopback HTTP server that answers every GET with the file $1 as JSON.
# Sets $port; the server's pid joins $pids so the script's exit stops it.
# Needs $work (a private folder) and $pids from the calling script.
serve_file() {
  local body=$1 portfile
  portfile=$(mktemp "$work/port.XXXXXX")
  python3 - "$body" "$portfile" <<'PY' &
import http.server, os, sys
body = open(sys.argv[1], 'rb').read()
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *a): pass
s = http.server.HTTPServer(('127.0.0.1', 0), H)
with open(sys.argv[2] + '.new', 'w') as f:
    f.write(str(s.server_port))
os.replace(sys.argv[2] + '.new', sys.argv[2])
s.serve_forever()
PY
  pids+=("$!")
  for _ in $(seq 1 50); do [ -s "$portfile" ] && break; sleep 0.1; done
  [ -s "$portfile" ] || { echo "the loopback server for $body never started" >&2; return 1; }
  port=$(cat "$portfile")
}
