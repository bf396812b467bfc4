#!/usr/bin/env bash
# The demo world as a launcher would meet it: the server list comes from the site and
# names three gates that accept connections, the update items download and install into
# a game folder, and the assembled launcher carries the program, skin, files and trailer.
#   demo_world_test.sh BIN LAUNCHER_EXE     exit 77 (skipped) without nginx
set -euo pipefail
bin=$(cd "$1" && pwd)
exe=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/demo-world.sh"
pack=$bin/brevlin-pack

work=$(mktemp -d)
cleanup() {
  demo_world_stop
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

status=0
demo_world_build "$bin" "$exe" "$work/world" || status=$?
[[ $status -eq 77 ]] && { echo "nginx is missing: skipped"; exit 77; }
[[ $status -eq 0 ]] || fail "the world was not built"

# The server list the launcher downloads names the three gates, each listening.
curl -sf "$DEMO_SERVER_INFO_URL" -o "$work/serverinfo.txt" || fail "no server list at $DEMO_SERVER_INFO_URL"
"$pack" serverinfo decode "$work/serverinfo.txt" >"$work/serverinfo.json"
python3 - "$work/serverinfo.json" "$DEMO_SITE_URL" "${DEMO_GATE_PORTS[@]}" <<'PY' || fail "server list"
import json, socket, sys
info = json.load(open(sys.argv[1]))
site, ports = sys.argv[2], [int(p) for p in sys.argv[3:]]
servers = info["ServerList"]
assert [s["Port"] for s in servers] == ports, servers
assert len(set(ports)) == 3, ports
for server in servers:
    assert server["Enable"] and server["Host"] == "127.0.0.1", server
    socket.create_connection((server["Host"], server["Port"]), timeout=10).close()
assert info["EnabledMini"] and info["MiniURL"] == site + "res/", info["MiniURL"]
assert info["ClientFileName"] == "Client.sh"
items = sorted((i["DownType"], i["Zip"], i["Path"], i["FileName"]) for i in info["UpdateItems"])
assert items == [("dtBackground", False, "Wav\\", "Cheer.wav"), ("dtBackground", True, "Map\\", "Demo0.map"),
                 ("dtSystem", False, "Data\\", "Notice.txt")], items
PY

# The micro-client's version package is where MiniURL points.
curl -sf "${DEMO_SITE_URL}res/MiniVer.dat" -o /dev/null || fail "no version package under MiniURL"

# Every update item installs into a copy of the game folder, the archive unpacked.
cp -r "$DEMO_GAME_DIR" "$work/player"
"$pack" updates run "$DEMO_SERVER_INFO_URL" --game-dir "$work/player" --class all >"$work/updates.out" ||
  { cat "$work/updates.out" >&2; fail "the updates did not install"; }
cmp "$work/world/updates/Notice.txt" "$work/player/Data/Notice.txt" || fail "system file"
cmp "$work/world/updates/Demo0.map" "$work/player/Map/Demo0.map" || fail "file from the archive"
cmp "$work/world/updates/Cheer.wav" "$work/player/Wav/Cheer.wav" || fail "background file"

# The game folder passes the launcher's test and holds a runnable client.
for entry in Data/Vorgue.wzl Map Wav; do
  [[ -e "$DEMO_GAME_DIR/$entry" ]] || fail "game folder lacks $entry"
done
[[ -x "$DEMO_GAME_DIR/Client.sh" ]] || fail "no game client"
sh -n "$DEMO_GAME_DIR/Client.sh" || fail "the game client script does not parse"

# The assembled launcher: the program first, then skin, files and trailer.
[[ "$DEMO_LAUNCHER" == "$DEMO_GAME_DIR/"* ]] || fail "the launcher is not in the game folder"
size=$(stat -c %s "$exe")
cmp -n "$size" "$exe" "$DEMO_LAUNCHER" || fail "the launcher does not start with the program"
"$pack" trailer read "$DEMO_LAUNCHER" >"$work/trailer.json"
"$pack" embed list "$DEMO_LAUNCHER" >"$work/embedded.json"
python3 - "$work/trailer.json" "$work/embedded.json" "$DEMO_SERVER_INFO_URL" "$size" \
  "$work/world/skin/demo.skin" <<'PY' || fail "assembled launcher"
import json, os, sys
trailer, embedded = json.load(open(sys.argv[1])), json.load(open(sys.argv[2]))
assert trailer["ConfigTitle"] == "Brevlin Demo", trailer
assert trailer["ServerListURL"] == sys.argv[3], trailer
assert trailer["SkinOffset"] == int(sys.argv[4]), trailer
assert trailer["SkinSize"] == os.path.getsize(sys.argv[5]), trailer
assert [(e["Path"], e["FileName"]) for e in embedded] == [("Data\\", "Brevlin.ini")], embedded
PY

# Stopping ends the gates.
ports=("${DEMO_GATE_PORTS[@]}")
demo_world_stop
for port in "${ports[@]}"; do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then fail "gate on $port still runs"; fi
done
echo "demo world: ok"
