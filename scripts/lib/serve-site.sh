# Serves a folder as a static HTTP site on 127.0.0.1 with nginx (from nginx-light), for
# the end-to-end tests and the benchmarks. Source it, then:
#   serve_site ROOT WORKDIR   starts nginx; sets SITE_URL (ends with "/") and SITE_PID
#   stop_site                 stops it
# serve_site returns 77 (the "skipped" code of the tests) when nginx is not installed.
serve_site() {
  local root work nginx port
  root=$(cd "$1" && pwd)
  work=$2
  nginx=$(command -v nginx || echo /usr/sbin/nginx)
  [[ -x "$nginx" ]] || return 77
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  mkdir -p "$work/nginx/tmp"
  local user_line=""
  [[ $(id -u) -eq 0 ]] && user_line="user root;"
  cat >"$work/nginx/nginx.conf" <<CONF
$user_line
daemon off;
worker_processes 2;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nodelay on;
  keepalive_requests 100000;
  client_body_temp_path $work/nginx/tmp;
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$port backlog=1024;
    root $root;
  }
}
CONF
  "$nginx" -e "$work/nginx/error.log" -p "$work/nginx" -c "$work/nginx/nginx.conf" &
  SITE_PID=$!
  SITE_URL="http://127.0.0.1:$port/"
  local i
  for i in $(seq 1 100); do
    if curl -s -o /dev/null "$SITE_URL"; then return 0; fi
    sleep 0.05
  done
  echo "nginx did not start:" >&2
  cat "$work/nginx/error.log" >&2
  return 1
}

stop_site() {
  if [[ -n "${SITE_PID:-}" ]]; then
    kill "$SITE_PID" 2>/dev/null || true
    wait "$SITE_PID" 2>/dev/null || true
    SITE_PID=
  fi
}
