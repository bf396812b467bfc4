#!/usr/bin/env bash
# The micro-client service end to end, every piece its own program: lib synth -> site
# build -> nginx on loopback -> brevlin-pack mini-serve -> brevlin-client-sim clients
# asking for every image -> lib compare says the game folder's libraries equal the
# sources. Then a sound, and the closing notice on SIGTERM.
#   [BREVLIN_RUNNER=scripts/wine-run] service_e2e.sh PACK SIM
# BREVLIN_RUNNER starts the programs (scripts/wine-run for the Windows build's); nginx
# stays the Linux one either way.
set -euo pipefail
pack_program=$1
sim_program=$2
runner=(${BREVLIN_RUNNER:-})
pack() { "${runner[@]}" "$pack_program" "$@"; }
sim() { "${runner[@]}" "$sim_program" "$@"; }
source "$(dirname "$0")/../../scripts/lib/serve-site.sh"

work=$(mktemp -d)
chmod 755 "$work"
serve_pid=
cleanup() {
  [[ -n "$serve_pid" ]] && kill "$serve_pid" 2>/dev/null
  stop_site
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in serve.out serve.err fetch.out; do [[ -f "$work/$f" ]] && { echo "--- $f"; tail -20 "$work/$f"; }; done
  exit 1
}

mkdir -p "$work/res/Data/Sub" "$work/res/Wav"
pack lib synth --format wzl --images 1000 --seed 21 "$work/res/Data/Big.wzl" >/dev/null
pack lib synth --format data --images 300 --seed 22 "$work/res/Data/Sub/Obj.data" >/dev/null
printf 'an ogg sound' >"$work/res/Wav/Hit.ogg"
pack site build --resources "$work/res" --out "$work/site" --password 'p@ss' --part-bytes 40000 >/dev/null

serve_site "$work/site" "$work" || exit $?

# Started directly (not through the function) so that $! is the program itself.
"${runner[@]}" "$pack_program" mini-serve --site "$SITE_URL" --password 'p@ss' --home "$work/game" --port 0 \
  >"$work/serve.out" 2>"$work/serve.err" &
serve_pid=$!
for _ in $(seq 1 400); do
  grep -q '"event":"package"' "$work/serve.out" && break
  kill -0 "$serve_pid" 2>/dev/null || fail "mini-serve ended early"
  sleep 0.05
done
grep -q '"event":"package"' "$work/serve.out" || fail "no version package"
port=$(python3 -c 'import json, sys; print(json.loads(open(sys.argv[1]).readline())["port"])' "$work/serve.out")
[[ -f "$work/game/Resource/MiniVer.dat" ]] || fail "MiniVer.dat not saved"

# Three clients share the images; each reloads what it is told about and says so.
sim --port "$port" --clients 3 --want Data/Big.wzl:0-999 --want 'Data\Sub\Obj.data:0-299' \
  --game-dir "$work/game" --no-notices --timeout-ms 60000 >"$work/fetch.out" || fail "fetch"
grep -q '"missing":0' "$work/fetch.out" || fail "images missing"
pack lib compare "$work/res/Data/Big.wzl" "$work/game/Data/Big.wzl" >/dev/null || fail "Big.wzl differs"
pack lib compare "$work/res/Data/Sub/Obj.data" "$work/game/Data/Sub/Obj.data" >/dev/null || fail "Obj.data differs"
if find "$work/game/Data" -name '*.wzl[0-9]*' -o -name '*.data[0-9]*' | grep -q .; then fail "parked parts left"; fi

# A sound asked for under another extension arrives as the one the site has.
sim --port "$port" --request sound:Wav/Hit.wav --notices 1 --quiet-ms 20000 >"$work/sound.out" || fail "sound"
grep -q '"file":"Wav/Hit.ogg","ident":10005' "$work/sound.out" || fail "no 10005 notice"
cmp -s "$work/res/Wav/Hit.ogg" "$work/game/Wav/Hit.ogg" || fail "sound differs"

# SIGTERM (Ctrl+C on Windows): connected clients hear that the launcher closes, and the service ends cleanly.
"${runner[@]}" "$sim_program" --port "$port" --request part:Data/Big.wzl:0 --quiet-ms 20000 >"$work/closing.out" &
sim_pid=$!
for _ in $(seq 1 200); do grep -q '"ident":10006' "$work/closing.out" && break; sleep 0.05; done
# Windows programs never see a SIGTERM; Wine hands them SIGINT as Ctrl+C.
if [[ ${#runner[@]} -eq 0 ]]; then kill -TERM "$serve_pid"; else kill -INT "$serve_pid"; fi
wait "$serve_pid" || fail "mini-serve exit code"
serve_pid=
grep -q '"event":"stopped"' "$work/serve.out" || fail "no stopped line"
wait "$sim_pid" || true
grep -q '"ident":10020' "$work/closing.out" || fail "no closing notice"
echo "service end to end: 1300 images identical"
