#!/usr/bin/env bash
# brevlin.exe, assembled with a trailer, under Wine on Xvfb: it must fetch its server list
# from a loopback site and show the servers in its tree (seen through its state log),
# come to the front when a second start of itself asks, leave that start without a
# window or work of its own, and end cleanly when the system asks its window to close.
#   wine_launcher_serverlist.sh BREVLIN_EXE BREVLIN_PACK SKIN
# BREVLIN_PACK and SKIN come from the native build. Exits 77 (skipped) without Wine,
# Xvfb, python3, the native build's pack tool and skin or a Chinese font to put beside
# the launcher (Wine has none of its own).
set -euo pipefail
launcher=$1 pack=$2 skin=$3
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/python-site.sh"
source "$here/lib/server_list.sh"

# First the checks, then the same script again on a display of its own (wine_xvfb.sh sets
# BREVLIN_WINE_RUN and ends the Wine server before the display goes).
if [[ -z "${BREVLIN_WINE_RUN:-}" ]]; then
  for tool in wine wineserver Xvfb python3; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
  done
  [[ -x "$pack" && -f "$skin" ]] || { echo "no native brevlin-pack or demo skin (build the native tree first): skipped"; exit 77; }
  [[ -f "$font" ]] || { echo "$font missing: skipped"; exit 77; }
  exec "$here/../kit/wine_xvfb.sh" "$0" "$@"
fi

work=$(mktemp -d)
site_pid=
cleanup() {
  [ -n "$site_pid" ] && kill "$site_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The game folder the launcher lives in (so it passes the game-folder check at once).
game=$work/game
mkdir -p "$game/data" "$game/Map" "$game/fonts" "$work/site"
cp "$font" "$game/fonts/"
cat >"$work/serverinfo.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<TServerInfo>
  <ServerList>(TServerList)
$(e2e_server_item 电信区 电信一区 7000)
$(e2e_server_item 网通区 网通一区 7100)
  </ServerList>
</TServerInfo>
XML
serve_site_python "$work/site" "$work/site.log" || exit 1
site_pid=$SITE_PID port=$SITE_PORT
"$pack" serverinfo encode "$work/serverinfo.xml" >"$work/site/list.txt"
cat >"$work/config.json" <<JSON
{"ConfigTitle": "wine-e2e-$$", "ServerListURL": "http://127.0.0.1:$port/list.txt"}
JSON
"$pack" assemble --exe "$launcher" --config "$work/config.json" --skin "$skin" --out "$game/brevlin.exe"

# The state logs are opened by the Windows program: hand it their Windows names.
state=$work/state.log
second=$work/second.log
state_w=$(WINEPREFIX="$BREVLIN_WINEPREFIX" winepath -w "$state")
second_w=$(WINEPREFIX="$BREVLIN_WINEPREFIX" winepath -w "$second")

cd "$game"
BREVLIN_STATE_LOG="$state_w" "$BREVLIN_WINE_RUN" "$game/brevlin.exe" &
pid=$!
e2e_wait_startup_ended "$state" $pid 1200

# A second start finds the first by its mutex, asks it for its windows and ends without
# a state line of its own; the first brings them forward on its own loop.
second_rc=0
BREVLIN_STATE_LOG="$second_w" timeout 60 "$BREVLIN_WINE_RUN" "$game/brevlin.exe" || second_rc=$?
for _ in $(seq 1 300); do
  grep -qx 'brought to front' "$state" && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
first_alive=0
kill -0 $pid 2>/dev/null && first_alive=1

# The request to close: WM_CLOSE to the launcher's windows, as the task manager sends it.
"$BREVLIN_WINE_RUN" taskkill /im brevlin.exe >/dev/null 2>&1 || true
for _ in $(seq 1 300); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
if kill -0 $pid 2>/dev/null; then
  echo "the launcher did not end when asked to close"
  kill $pid 2>/dev/null || true
fi
rc=0
wait $pid || rc=$?
echo "exit $rc" >>"$state"

cat "$state"
fail=0
e2e_check_two_servers_and_second_start "$state" "$second" "$first_alive" "$second_rc" || fail=1
grep -q '^startup ended' "$state" || { echo "the start-up chain did not end"; fail=1; }
grep -qx 'brought to front' "$state" || { echo "the first launcher was not asked to the front"; fail=1; }
grep -qx 'exit 0' "$state" || { echo "the launcher did not end cleanly when asked to close"; fail=1; }
exit $fail
