# Serves a folder on 127.0.0.1 with Python's own HTTP server (no nginx needed), on a port
# the system picks, for tests that need a small site. Source it, then:
#   serve_site_python ROOT LOG   starts the server; sets SITE_PORT and SITE_PID, or
#                                returns 1 (with the log on stderr) when it did not start
serve_site_python() {
  local root=$1 log=$2
  : >"$log"  # there before the server writes, so the first read never fails
  python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$root" >"$log" 2>&1 &
  SITE_PID=$!
  SITE_PORT=
  local _
  # The server names its port in its first line of output.
  for _ in $(seq 1 100); do
    SITE_PORT=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$log" | head -1)
    [[ -n "$SITE_PORT" ]] && return 0
    sleep 0.1
  done
  echo "the loopback site did not start" >&2
  cat "$log" >&2
  return 1
}
