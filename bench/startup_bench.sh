#!/usr/bin/env bash
# Start-up figures: a bare SDL window opening, timed from process start to the window
# exposed, and beside it the launcher, timed from process start to its server tree shown
# (the list fetched from a loopback site). Uses the display there is, else a private Xvfb.
#   bench/startup_bench.sh BIN
set -euo pipefail
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../scripts/lib/python-site.sh"
[[ -x "$bin/bench_sdl_window" ]] || exit 0

if [[ -z "${DISPLAY:-}" ]]; then
  if ! command -v Xvfb >/dev/null; then
    echo "startup: no display and no Xvfb (scripts/install-deps installs xvfb)" >&2
    exit 0
  fi
  exec "$here/../tests/support/private_xvfb.sh" bash "$0" "$bin"
fi

python3 "$here/startup_bench.py" sdl_window_open 20 '^shown' -- "$bin/bench_sdl_window"

# The launcher: an assembled copy in a game folder; its list (two servers, nothing to
# update) comes from a loopback site. "servers 1" in its state log follows the tree's fill.
skin=$bin/../demo/skin/demo.skin
[[ -x "$bin/brevlin" && -x "$bin/brevlin-pack" && -f "$skin" ]] || exit 0
work=$(mktemp -d)
site_pid=
trap '[[ -n "$site_pid" ]] && kill "$site_pid"; rm -rf "$work"' EXIT
mkdir -p "$work/site" "$work/game/data" "$work/game/Map"
cat >"$work/serverinfo.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<TServerInfo>
  <ServerList>(TServerList)
    <TServerItem><GroupName>Bench</GroupName><DisplayName>One</DisplayName><Host>127.0.0.1</Host><Port>7000</Port></TServerItem>
    <TServerItem><GroupName>Bench</GroupName><DisplayName>Two</DisplayName><Host>127.0.0.1</Host><Port>7100</Port></TServerItem>
  </ServerList>
</TServerInfo>
XML
"$bin/brevlin-pack" serverinfo encode "$work/serverinfo.xml" >"$work/site/list.txt"
serve_site_python "$work/site" "$work/site.log" || exit 1
site_pid=$SITE_PID port=$SITE_PORT
printf '{"ConfigTitle": "bench-%s", "ServerListURL": "http://127.0.0.1:%s/list.txt"}' $$ "$port" >"$work/config.json"
"$bin/brevlin-pack" assemble --exe "$bin/brevlin" --config "$work/config.json" --skin "$skin" \
  --out "$work/game/brevlin" >/dev/null
chmod +x "$work/game/brevlin"
# The launcher waits one start-up timer interval (1,000 ms) after its window opened before
# it fetches the list; the figure without it is its own work.
HOME=$work BREVLIN_STATE_LOG=/dev/stdout \
  python3 "$here/startup_bench.py" brevlin_server_tree 20 '^servers 1' -- "$work/game/brevlin" |
  awk '{ print } /^brevlin_server_tree_median_ms:/ { printf "brevlin_server_tree_own_work_median_ms: %.1f\n", $2 - 1000 }'
