#!/usr/bin/env bash
# The main job as far as it is assembled: a player's game clients stream a game's image
# libraries through the launcher's local resource service.
#
#   operator: brevlin-pack lib synth (two libraries) -> site build -> a static site (nginx)
#   launcher: brevlin-pack mini-serve (version package, 16 download workers, merge thread,
#             local server)
#   players:  three brevlin-client-sim game clients ask for every image, reload each
#             library when told and report it; then a sound is asked for
#   check:    lib compare says the player's libraries equal the operator's
#
#   scripts/demo --stream [--keep]   --keep leaves the working folder for a look afterwards
set -euo pipefail
cd "$(dirname "$0")/../.."
keep=false
[[ "${1:-}" == "--keep" ]] && keep=true

step() { printf '\n== %s\n' "$*"; }

step "Building"
scripts/install-deps >/dev/null
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target brevlin-pack brevlin-client-sim >/dev/null
pack=$PWD/build/bin/brevlin-pack
sim=$PWD/build/bin/brevlin-client-sim
source scripts/lib/serve-site.sh

work=$(mktemp -d)
chmod 755 "$work"
serve_pid=
cleanup() {
  [[ -n "$serve_pid" ]] && kill "$serve_pid" 2>/dev/null && wait "$serve_pid" 2>/dev/null
  stop_site
  if $keep; then echo "working folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

step "Operator: two image libraries and a sound, made into a resource site"
mkdir -p "$work/res/Data" "$work/res/Wav"
"$pack" lib synth --format wzl --images 800 --seed 1 "$work/res/Data/Hum.wzl"
"$pack" lib synth --format data --images 400 --seed 2 --encrypt "$work/res/Data/Items.data"
printf 'the sound of a sword' >"$work/res/Wav/Sword.ogg"
"$pack" site build --resources "$work/res" --out "$work/site" --password demo-pass --part-bytes 65536
serve_site "$work/site" "$work" || { echo "nginx is missing: run scripts/install-deps" >&2; exit 1; }
echo "site: $SITE_URL"

step "Launcher: the resource service for a player whose game folder is empty"
"$pack" mini-serve --site "$SITE_URL" --password demo-pass --home "$work/game" --port 0 \
  >"$work/serve.out" 2>"$work/serve.err" &
serve_pid=$!
for _ in $(seq 1 400); do
  grep -q '"event":"package"' "$work/serve.out" && break
  kill -0 "$serve_pid" 2>/dev/null || { cat "$work/serve.err" >&2; exit 1; }
  sleep 0.05
done
cat "$work/serve.out"
port=$(python3 -c 'import json, sys; print(json.loads(open(sys.argv[1]).readline())["port"])' "$work/serve.out")

step "Players: three game clients ask for every image"
"$sim" --port "$port" --clients 3 --want Data/Hum.wzl:0-799 --want Data/Items.data:0-399 \
  --game-dir "$work/game" --no-notices --timeout-ms 60000

step "A game client asks for a sound under another extension"
"$sim" --port "$port" --request sound:Wav/Sword.wav --notices 1 --quiet-ms 20000

step "Check: the player's libraries equal the operator's"
for lib in Data/Hum.wzl Data/Items.data; do
  echo "$lib: $("$pack" lib compare "$work/res/$lib" "$work/game/$lib")"
done
cmp "$work/res/Wav/Sword.ogg" "$work/game/Wav/Sword.ogg" && echo "Wav/Sword.ogg: identical"

step "Launcher closes"
kill -TERM "$serve_pid"
wait "$serve_pid"
serve_pid=
tail -1 "$work/serve.out"
echo
echo "demo finished"
