#!/usr/bin/env bash
# The micro-client service against a real static site (nginx on loopback), side by side
# with curl fetching the same part files. Prints `name: value` lines:
#   stream_*            K parts streamed to 4 simulated clients (every part downloaded,
#                       merged and announced) vs `curl --parallel --parallel-max 16`
#                       fetching the same K part files; best of three runs each
#   latency_*           request -> notice of one part at a time (download and merge
#                       included) vs a single curl fetch of a part
#   idle_cpu_percent    the service's processor use over 10 idle seconds, one core = 100
#   mini_bench.sh BIN_DIR
set -euo pipefail
bin=$1
pack=$bin/brevlin-pack
sim=$bin/brevlin-client-sim
source "$(dirname "$0")/../scripts/lib/serve-site.sh"

work=$(mktemp -d)
chmod 755 "$work"
serve_pid=
cleanup() {
  [[ -n "$serve_pid" ]] && kill "$serve_pid" 2>/dev/null && wait "$serve_pid" 2>/dev/null
  stop_site
  rm -rf "$work"
}
trap cleanup EXIT

# Twenty-four libraries of 250 images (about 2.2 MB each, as a game's many monster and
# item libraries), cut into parts of 512 KiB.
mkdir -p "$work/res/Data"
for i in $(seq 1 24); do
  "$pack" lib synth --format wzl --images 250 --seed "$i" --max-side 128 "$work/res/Data/Lib$i.wzl" >/dev/null
done
"$pack" site build --resources "$work/res" --out "$work/site" --password bench >/dev/null
if ! serve_site "$work/site" "$work"; then
  echo "mini: nginx not available, skipped" >&2
  exit 0
fi

# One want (the part's first image) and one URL per part.
"$pack" minipack list "$work/site/MiniVer.dat" --password bench >"$work/list.json"
python3 - "$work/list.json" "$SITE_URL" "$work" <<'PY'
import json, sys
listing, site, work = json.load(open(sys.argv[1])), sys.argv[2], sys.argv[3]
wants, urls, sizes = [], [], 0
for lib in listing["libraries"]:
    name = lib["name"]
    folder, base = name.rsplit("/", 1)
    stem, ext = base.rsplit(".", 1)
    for p, (first, last) in enumerate(lib["part_ranges"]):
        wants.append(f"{name}:{first}")
        urls.append(f"{site}{folder}/{stem}/{stem}.{ext}{p}")
# Game clients ask in no particular order: the parts of the libraries come interleaved.
import random
order = list(range(len(wants)))
random.Random(7).shuffle(order)
wants, urls = [wants[i] for i in order], [urls[i] for i in order]
open(f"{work}/wants", "w").write("\n".join(wants) + "\n")
open(f"{work}/urls", "w").write("\n".join(urls) + "\n")
PY
mapfile -t wants <"$work/wants"
mapfile -t urls <"$work/urls"
parts=${#urls[@]}
bytes=$(du -cb "$work"/site/Data/*/* | tail -1 | cut -f1)
want_args=()
for w in "${wants[@]}"; do want_args+=(--want "$w"); done

now_ms() { date +%s%3N; }

curl_parallel_ms() {
  rm -rf "$work/curl" && mkdir "$work/curl"
  local args=() i=0
  for u in "${urls[@]}"; do args+=(-o "$work/curl/$i" "$u"); i=$((i + 1)); done
  local t0 t1
  t0=$(now_ms)
  curl -s --fail --parallel --parallel-max 16 "${args[@]}" 2>/dev/null
  t1=$(now_ms)
  echo $((t1 - t0))
}

start_service() {
  rm -rf "$work/game"
  "$pack" mini-serve --site "$SITE_URL" --password bench --home "$work/game" --port 0 >"$work/serve.out" 2>/dev/null &
  serve_pid=$!
  for _ in $(seq 1 400); do
    grep -q '"event":"package"' "$work/serve.out" && break
    sleep 0.025
  done
  port=$(python3 -c 'import json, sys; print(json.loads(open(sys.argv[1]).readline())["port"])' "$work/serve.out")
}

stop_service() {
  kill -TERM "$serve_pid"
  wait "$serve_pid" || true
  serve_pid=
}

field() { python3 -c 'import json, sys; print(json.loads(sys.stdin.readlines()[-1])[sys.argv[1]])' "$1"; }

best() { printf '%s\n' "$@" | sort -n | head -1; }

curl_runs=() stream_runs=()
for _ in 1 2 3; do
  curl_runs+=("$(curl_parallel_ms)")
  start_service
  out=$("$sim" --port "$port" --clients 4 "${want_args[@]}" --game-dir "$work/game" --no-notices --timeout-ms 60000)
  stream_runs+=("$(echo "$out" | field elapsed_ms)")
  stop_service
done
curl_ms=$(best "${curl_runs[@]}")
stream_ms=$(best "${stream_runs[@]}")

# One part at a time: request -> notice, download and merge included.
start_service
lat=$("$sim" --port "$port" --clients 1 --in-flight 1 "${want_args[@]}" --game-dir "$work/game" --no-notices \
  --timeout-ms 60000)
singles=()
for i in $(seq 0 2 40); do
  singles+=("$(curl -s -o /dev/null -w '%{time_total}' "${urls[$((i % parts))]}")")
done

# Idle: a client stays connected, nothing is asked for.
"$sim" --port "$port" --request part:Data/Lib1.wzl:0 --quiet-ms 15000 >/dev/null &
idle_client=$!
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$serve_pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
sleep 10
t1=$(ticks)
kill "$idle_client" 2>/dev/null || true
wait "$idle_client" 2>/dev/null || true
stop_service

python3 - "$parts" "$bytes" "$curl_ms" "$stream_ms" "$lat" "$hz" "$t0" "$t1" "${singles[@]}" <<'PY'
import json, statistics, sys
parts, size, curl_ms, stream_ms = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
lat = json.loads(sys.argv[5].strip().splitlines()[-1])
hz, t0, t1 = int(sys.argv[6]), int(sys.argv[7]), int(sys.argv[8])
single = statistics.median(float(s) * 1000 for s in sys.argv[9:])
print(f"stream_parts: {parts}")
print(f"stream_bytes: {size}")
print(f"stream_service_ms: {stream_ms:.1f}")
print(f"stream_curl_ms: {curl_ms:.1f}")
print(f"stream_service_MBps: {size / stream_ms / 1000:.1f}")
print(f"stream_curl_MBps: {size / curl_ms / 1000:.1f}")
print(f"stream_vs_curl_ratio: {curl_ms / stream_ms:.3f}")
print(f"latency_p50_ms: {lat['p50_ms']:.2f}")
print(f"latency_p90_ms: {lat['p90_ms']:.2f}")
print(f"latency_p99_ms: {lat['p99_ms']:.2f}")
print(f"latency_max_ms: {lat['max_ms']:.2f}")
print(f"curl_single_ms: {single:.2f}")
print(f"latency_p50_vs_curl_single: {lat['p50_ms'] / single:.2f}")
print(f"idle_cpu_percent: {(t1 - t0) / hz / 10 * 100:.2f}")
PY
