#!/usr/bin/env bash
# The launcher from an assembled file on a real X server: its primary server-list address
# is dead, the first backup serves the list from a loopback site; the list must reach the
# server tree (seen through the launcher's state log) with the micro-client switched on,
# a system file is fetched, a file carried in the launcher is unpacked, the desktop
# shortcut made, and SIGTERM must end it cleanly.
#   launcher_serverlist_e2e.sh BREVLIN BREVLIN_PACK SKIN
# Exits 77 (skipped) without Xvfb. A second start of the same launcher must leave it alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/python-site.sh"
source "$here/lib/server_list.sh"
launcher=$1 pack=$2 skin=$3
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }
command -v python3 >/dev/null || { echo "python3 missing: skipped"; exit 77; }

work=$(mktemp -d)
site_pid= xvfb_pid=
cleanup() {
  [ -n "$site_pid" ] && kill "$site_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The game folder the launcher lives in.
game=$work/game
mkdir -p "$game/data" "$game/Map" "$work/site" "$work/Desktop"
cat >"$work/serverinfo.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<TServerInfo>
  <EnabledMini>True</EnabledMini>
  <MiniURL>http://127.0.0.1:PORT/res/</MiniURL>
  <MiniPwd>e2e</MiniPwd>
  <ServerList>(TServerList)
$(e2e_server_item 电信区 电信一区 7000)
$(e2e_server_item 网通区 网通一区 7100)
  </ServerList>
  <UpdateItems>(TUpdateItems)
    <TUpdateItem>
      <Name>map</Name>
      <Url>http://127.0.0.1:PORT/files/0.map</Url>
      <Code>MD5</Code>
      <Path>Map\</Path>
      <FileName>0.map</FileName>
      <DownKind>dkHttp</DownKind>
      <DownType>dtSystem</DownType>
      <Enable>True</Enable>
    </TUpdateItem>
  </UpdateItems>
  <CreateShortCut>True</CreateShortCut>
</TServerInfo>
XML
# The site on a port the system picks.
serve_site_python "$work/site" "$work/site.log" || exit 1
site_pid=$SITE_PID port=$SITE_PORT

# A system file the launcher must fetch (its published digest differs from nothing on
# disk), and a file carried inside the launcher itself.
mkdir -p "$work/site/files"
printf 'map of the first area\n' >"$work/site/files/0.map"
md5=$(md5sum "$work/site/files/0.map" | cut -c1-32 | tr a-f A-F)
sed -i "s/PORT/$port/g; s/<Code>MD5</<Code>$md5</" "$work/serverinfo.xml"
"$pack" serverinfo encode "$work/serverinfo.xml" >"$work/site/list.txt"
printf 'carried in the launcher\n' >"$work/readme.txt"
"$pack" embed build --out "$work/block.bin" --path data "$work/readme.txt"

cat >"$work/config.json" <<JSON
{"ConfigTitle": "e2e-$$", "ServerListURL": "http://127.0.0.1:1/list.txt",
 "ServerListURL1": "http://127.0.0.1:$port/list.txt"}
JSON
"$pack" assemble --exe "$launcher" --config "$work/config.json" --skin "$skin" --embed "$work/block.bin" \
  --out "$game/brevlin"
chmod +x "$game/brevlin"

# A display of its own: Xvfb picks a free number and writes it to the pipe, so tests of
# other builds running at the same time never share or steal it.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 30 display <&3 || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$display

state=$work/state.log
second=$work/second.log
BREVLIN_STATE_LOG="$state" HOME="$work" "$game/brevlin" &
pid=$!
e2e_wait_startup_ended "$state" $pid 300

# A second start of the same launcher finds the first and ends without a window or a
# state line of its own; the first keeps running.
second_rc=0
BREVLIN_STATE_LOG="$second" HOME="$work" timeout 30 "$game/brevlin" || second_rc=$?
first_alive=0
kill -0 $pid 2>/dev/null && first_alive=1

kill -TERM $pid 2>/dev/null || true
rc=0
wait $pid || rc=$?
echo "exit $rc" >>"$state"

cat "$state"
fail=0
e2e_check_two_servers_and_second_start "$state" "$second" "$first_alive" "$second_rc" || fail=1
grep -qx 'exit 0' "$state" || { echo "the launcher did not end cleanly on SIGTERM"; fail=1; }
cmp -s "$work/site/files/0.map" "$game/Map/0.map" || { echo "the system file was not updated"; fail=1; }
cmp -s "$work/readme.txt" "$game/data/readme.txt" || { echo "the embedded file was not unpacked"; fail=1; }
# The launcher runs from its game folder, so it links itself on the desktop.
grep -qF "$game/brevlin" "$work/Desktop/e2e-$$.desktop" 2>/dev/null || { echo "no desktop shortcut to the launcher"; fail=1; }
exit $fail
