#!/usr/bin/env bash
# The world a demo launcher lives in, made with this project's own tools: the operator's
# resource site (image libraries, the micro-client's version package, update files and
# the server-information text), three login gates, the compiled demo skin, an assembled
# launcher and the player's game folder with that launcher in it.
#
# Source it, then:
#   demo_world_build BIN LAUNCHER_EXE WORK   BIN holds brevlin-pack, brevlin-gate-sim,
#        brevlin-client-sim and brevlin-demo-skin-art; LAUNCHER_EXE is the launcher program
#        as built. Starts the site (nginx) and the gates; sets DEMO_SITE_URL,
#        DEMO_SERVER_INFO_URL, DEMO_GATE_PORTS (array), DEMO_LAUNCHER and DEMO_GAME_DIR.
#   demo_world_stop                          stops the gates and the site
# Run as a program it builds the world and serves it until interrupted:
#   scripts/lib/demo-world.sh BIN LAUNCHER_EXE WORK
#
# Layout of WORK:
#   res/          the operator's game resources        site/res/  the micro-client's site
#   updates/      sources of the update items          site/      everything served
#   skin/         the demo skin, drawn and compiled    gates/     the gates' output
#   game/         the player's game folder with the assembled launcher "BrevlinDemo"

DEMO_WORLD_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$DEMO_WORLD_DIR/serve-site.sh"

DEMO_TITLE="Brevlin Demo"
DEMO_MINI_PASSWORD=demo-pass
DEMO_GATE_PIDS=()

demo_world_build() {
  local bin launcher_exe work pack
  bin=$(cd "$1" && pwd)
  launcher_exe=$2
  mkdir -p "$3"
  work=$(cd "$3" && pwd)
  pack=$bin/brevlin-pack
  chmod 755 "$work"

  # The operator's resources and the micro-client site built from them.
  mkdir -p "$work/res/Data" "$work/res/Wav" "$work/site"
  "$pack" lib synth --format wzl --images 800 --seed 1 "$work/res/Data/Hum.wzl" >/dev/null
  "$pack" lib synth --format data --images 400 --seed 2 --encrypt "$work/res/Data/Items.data" >/dev/null
  printf 'the sound of a sword' >"$work/res/Wav/Sword.ogg"
  "$pack" site build --resources "$work/res" --out "$work/site/res" --password "$DEMO_MINI_PASSWORD" \
    --part-bytes 65536 >/dev/null
  serve_site "$work/site" "$work" || return
  DEMO_SITE_URL=$SITE_URL

  demo_world_updates "$work" || return
  demo_world_gates "$work" "$bin" || return
  demo_world_server_info "$work" "$pack" || return
  DEMO_SERVER_INFO_URL=${DEMO_SITE_URL}serverinfo.txt

  # The demo skin: pictures drawn, then compiled with its text form.
  mkdir -p "$work/skin"
  "$bin/brevlin-demo-skin-art" "$work/skin/images" >/dev/null
  cp "$DEMO_WORLD_DIR/../../demo/skin/demo_skin.txt" "$work/skin/demo_skin.txt"
  "$pack" skin compile "$work/skin/demo_skin.txt" --out "$work/skin/demo.skin" >/dev/null

  demo_world_game_folder "$work" "$bin" || return

  # The launcher: program, skin, files it unpacks at start and the trailer.
  mkdir -p "$work/embed"
  printf '[Demo]\nWelcome=Brevlin demo\n' >"$work/embed/Brevlin.ini"
  "$pack" embed build --out "$work/embed/block" --path "Data\\" --replace "$work/embed/Brevlin.ini" >/dev/null
  python3 - "$work/launcher.json" "$DEMO_TITLE" "$DEMO_SERVER_INFO_URL" <<'PY'
import json, sys
json.dump({"ConfigTitle": sys.argv[2], "ServerListURL": sys.argv[3]}, open(sys.argv[1], "w"))
PY
  DEMO_GAME_DIR=$work/game
  DEMO_LAUNCHER=$DEMO_GAME_DIR/BrevlinDemo
  "$pack" assemble --exe "$launcher_exe" --config "$work/launcher.json" --skin "$work/skin/demo.skin" \
    --embed "$work/embed/block" --out "$DEMO_LAUNCHER" >/dev/null
  chmod 755 "$DEMO_LAUNCHER"
}

# Update items: a system file, a ZIP archive and a background file, served under updates/.
demo_world_updates() {
  local work=$1
  mkdir -p "$work/updates" "$work/site/updates"
  printf 'Welcome to the demo servers.\n' >"$work/updates/Notice.txt"
  printf 'a small map of the demo world\n' >"$work/updates/Demo0.map"
  printf 'RIFF a short cheer' >"$work/updates/Cheer.wav"
  python3 - "$work/updates/Demo0.map" "$work/site/updates/Maps.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as archive:
    archive.write(sys.argv[1], "Demo0.map")
PY
  cp "$work/updates/Notice.txt" "$work/updates/Cheer.wav" "$work/site/updates/"
}

# Three gates on loopback; each prints {"event":"listening","port":N} first.
demo_world_gates() {
  local work=$1 bin=$2 i port
  mkdir -p "$work/gates"
  DEMO_GATE_PORTS=()
  for i in 1 2 3; do
    : >"$work/gates/gate$i.out"  # there before the gate writes, so the first read never fails
    "$bin/brevlin-gate-sim" --port 0 >"$work/gates/gate$i.out" 2>"$work/gates/gate$i.err" &
    DEMO_GATE_PIDS+=($!)
    port=
    for _ in $(seq 1 200); do
      port=$(sed -n '1s/.*"port":\([0-9]*\).*/\1/p' "$work/gates/gate$i.out")
      [[ -n "$port" ]] && break
      kill -0 "${DEMO_GATE_PIDS[-1]}" 2>/dev/null || break
      sleep 0.05
    done
    if [[ -z "$port" ]]; then
      echo "gate $i did not start:" >&2
      cat "$work/gates/gate$i.err" >&2
      return 1
    fi
    DEMO_GATE_PORTS+=("$port")
  done
}

demo_world_server_info() {
  local work=$1 pack=$2 md5_notice md5_map md5_cheer url=$DEMO_SITE_URL
  md5_notice=$(md5sum <"$work/updates/Notice.txt" | cut -c1-32)
  md5_map=$(md5sum <"$work/updates/Demo0.map" | cut -c1-32)
  md5_cheer=$(md5sum <"$work/updates/Cheer.wav" | cut -c1-32)
  cat >"$work/serverinfo.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<TServerInfo>
  <HomeURL>${url}</HomeURL>
  <EnabledMini>True</EnabledMini>
  <MiniURL>${url}res/</MiniURL>
  <MiniPwd>${DEMO_MINI_PASSWORD}</MiniPwd>
  <ClientFileName>Client.sh</ClientFileName>
  <MaxClient>2</MaxClient>
  <ServerList>(TServerList)
$(demo_world_server_item 1 "Dawn" "${DEMO_GATE_PORTS[0]}")
$(demo_world_server_item 2 "Dusk" "${DEMO_GATE_PORTS[1]}")
$(demo_world_server_item 3 "Night" "${DEMO_GATE_PORTS[2]}")
  </ServerList>
  <UpdateItems>(TUpdateItems)
$(demo_world_update_item Notice Notice.txt "$md5_notice" False 'Data\' Notice.txt dtSystem)
$(demo_world_update_item Maps Maps.zip "$md5_map" True 'Map\' Demo0.map dtBackground)
$(demo_world_update_item Cheer Cheer.wav "$md5_cheer" False 'Wav\' Cheer.wav dtBackground)
  </UpdateItems>
</TServerInfo>
XML
  "$pack" serverinfo encode "$work/serverinfo.xml" >"$work/site/serverinfo.txt"
}

# One server whose gate listens on 127.0.0.1:PORT.
demo_world_server_item() {
  cat <<XML
    <TServerItem>
      <Name>s$1</Name>
      <GroupName>Demo</GroupName>
      <ServerName>$2</ServerName>
      <DisplayName>$2</DisplayName>
      <Host>127.0.0.1</Host>
      <Port>$3</Port>
      <Key>demo-$1</Key>
    </TServerItem>
XML
}

# One update item served from updates/ on the site: NAME SOURCE MD5 ZIP PATH FILE TYPE
# (for an archive, FILE is the member whose MD5 is given).
demo_world_update_item() {
  cat <<XML
    <TUpdateItem>
      <Name>$1</Name>
      <Url>${DEMO_SITE_URL}updates/$2</Url>
      <Code>$3</Code>
      <Zip>$4</Zip>
      <Path>$5</Path>
      <FileName>$6</FileName>
      <DownKind>dkHttp</DownKind>
      <DownType>$7</DownType>
    </TUpdateItem>
XML
}

# A game folder the launcher accepts (Data with Vorgue.wzl, Map, Wav) whose game client
# is the simulated one: it streams through the launcher's local resource service. Each
# start of a game writes the launcher's built-in client (this build's brevlin-client-sim)
# over Client.sh, so the script below only stands in until the first start; its output
# goes to the launcher's. With BREVLIN_CLIENT_SIM_STAY set in the launcher's environment
# the clients stay connected after their first image, as players' clients do.
demo_world_game_folder() {
  local work=$1 bin=$2 game=$1/game
  mkdir -p "$game/Data" "$game/Map" "$game/Wav"
  "$bin/brevlin-pack" lib synth --format wzl --images 16 --seed 3 "$game/Data/Vorgue.wzl" >/dev/null
  cat >"$game/Client.sh" <<SH
#!/bin/sh
# The demo's game client: the launcher starts it with the launch record.
exec "$bin/brevlin-client-sim" --report-reload "\$@"
SH
  chmod 755 "$game/Client.sh"
}

demo_world_stop() {
  local pid
  for pid in "${DEMO_GATE_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  DEMO_GATE_PIDS=()
  stop_site
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  set -euo pipefail
  if [[ $# -ne 3 ]]; then
    echo "usage: $0 BIN LAUNCHER_EXE WORK" >&2
    exit 2
  fi
  trap demo_world_stop EXIT
  demo_world_build "$1" "$2" "$3"
  echo "site:     $DEMO_SITE_URL"
  echo "servers:  $DEMO_SERVER_INFO_URL (gates on ports ${DEMO_GATE_PORTS[*]})"
  echo "launcher: $DEMO_LAUNCHER"
  echo "serving until interrupted"
  trap 'exit 0' INT TERM
  while :; do
    sleep 3600 &
    wait $!
  done
fi
