#!/usr/bin/env bash
# The launcher from an assembled file on a real X server: its primary server-list address
# is dead, the first backup serves the list from a loopback site; the list must reach the
# server tree (seen through the launcher's state log), and SIGTERM must end it cleanly.
#   launcher_serverlist_e2e.sh BREVLIN BREVLIN_PACK SKIN
# Exits 77 (skipped) without Xvfb.
set -euo pipefail
launcher=$1 pack=$2 skin=$3
command -v xvfb-run >/dev/null || { echo "xvfb-run missing: skipped"; exit 77; }
command -v python3 >/dev/null || { echo "python3 missing: skipped"; exit 77; }

work=$(mktemp -d)
site_pid=
cleanup() {
  [ -n "$site_pid" ] && kill "$site_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The game folder the launcher lives in.
game=$work/game
mkdir -p "$game/data" "$game/Map" "$work/site"
cat >"$work/serverinfo.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<TServerInfo>
  <ServerList>(TServerList)
    <TServerItem>
      <GroupName>电信区</GroupName>
      <DisplayName>电信一区</DisplayName>
      <Host>127.0.0.1</Host>
      <Port>7000</Port>
    </TServerItem>
    <TServerItem>
      <GroupName>网通区</GroupName>
      <DisplayName>网通一区</DisplayName>
      <Host>127.0.0.1</Host>
      <Port>7100</Port>
    </TServerItem>
  </ServerList>
  <CreateShortCut>False</CreateShortCut>
</TServerInfo>
XML
"$pack" serverinfo encode "$work/serverinfo.xml" >"$work/site/list.txt"

# The site on a port the system picks; its first line of output names the port.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/site" >"$work/site.log" 2>&1 &
site_pid=$!
port=
for _ in $(seq 1 100); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/site.log" | head -1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the loopback site did not start"; cat "$work/site.log"; exit 1; }

cat >"$work/config.json" <<JSON
{"ConfigTitle": "e2e-$$", "ServerListURL": "http://127.0.0.1:1/list.txt",
 "ServerListURL1": "http://127.0.0.1:$port/list.txt"}
JSON
"$pack" assemble --exe "$launcher" --config "$work/config.json" --skin "$skin" --out "$game/brevlin"
chmod +x "$game/brevlin"

state=$work/state.log
inner=$work/inner.sh
cat >"$inner" <<INNER
set -u
BREVLIN_STATE_LOG="$state" HOME="$work" "$game/brevlin" &
pid=\$!
for _ in \$(seq 1 300); do
  grep -q '^servers ' "$state" 2>/dev/null && break
  kill -0 \$pid 2>/dev/null || break
  sleep 0.1
done
kill -TERM \$pid 2>/dev/null
wait \$pid
echo "exit \$?" >>"$state"
INNER
timeout 90 xvfb-run -a -s "-screen 0 1024x768x24" bash "$inner"

cat "$state"
fail=0
grep -qx 'servers 1' "$state" || { echo "no server list in place"; fail=1; }
grep -qx 'tree 电信区 / 电信一区' "$state" || { echo "first server missing from the tree"; fail=1; }
grep -qx 'tree 网通区 / 网通一区' "$state" || { echo "second server missing from the tree"; fail=1; }
grep -qx 'exit 0' "$state" || { echo "the launcher did not end cleanly on SIGTERM"; fail=1; }
exit $fail
