#!/usr/bin/env bash
# The idle launcher: the demo world's launcher connected to a gate with two game clients
# running (MaxClient reached, so its window is hidden), left alone for a while. Prints its
# CPU time (user + system in clock ticks, and the scheduler's nanoseconds) beside the wall
# time, and how often its threads woke (context switches), so a timer or a polling loop
# shows.
#   bench/idle_bench.sh BIN [SECONDS]
set -euo pipefail
bin=$(cd "$1" && pwd)
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/lib/drive.sh"
drive_have_tools || {
  echo "idle: Xvfb or xdotool missing (scripts/install-deps installs them)" >&2
  exit 0
}
[[ -x "$bin/brevlin" && -x "$bin/brevlin-demo-skin-art" ]] || exit 0
source "$here/../scripts/lib/demo-world.sh"

work=$(mktemp -d)
launcher_pid=
cleanup() {
  [[ -n "$launcher_pid" ]] && kill -TERM "$launcher_pid" 2>/dev/null && wait "$launcher_pid" 2>/dev/null
  demo_world_stop
  drive_stop
  rm -rf "$work"
}
trap cleanup EXIT

demo_world_build "$bin" "$bin/brevlin" "$work/world" >"$work/world.log" 2>&1 || {
  cat "$work/world.log" >&2
  exit 1
}
drive_xvfb_start "$work"
mkdir -p "$work/home"
DRIVE_STATE=$work/state.log
: >"$DRIVE_STATE"
BREVLIN_CLIENT_SIM_STAY=1 BREVLIN_STATE_LOG="$DRIVE_STATE" HOME="$work/home" "$DEMO_LAUNCHER" \
  >"$work/clients.out" 2>"$work/launcher.err" &
launcher_pid=$!
DRIVE_PID=$launcher_pid
drive_wait '^startup ended' 120 >/dev/null
drive_click_node 'Demo / Dawn'
drive_wait '^buttons 1$' >/dev/null
drive_click_control TuStartBtton
drive_wait_file "$work/clients.out" '"event":"fetched"' >/dev/null
drive_click_control TuStartBtton
drive_wait '^window main hidden$' >/dev/null
# Both clients have fetched their image and sit connected.
until [[ $(grep -c '"event":"fetched"' "$work/clients.out") -ge 2 ]]; do
  kill -0 "$launcher_pid" || exit 1
  sleep 0.05
done

ticks=$(getconf CLK_TCK)
# utime + stime of the whole process (all threads), in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$launcher_pid/stat"; }
# Time on the processor of every thread, in nanoseconds (finer than the clock ticks).
run_ns() { cat /proc/"$launcher_pid"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%d", n }'; }
switches() {
  cat /proc/"$launcher_pid"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n }'
}
cpu0=$(cpu_ticks) ns0=$(run_ns) ctx0=$(switches) t0=$(date +%s%N)
sleep "$seconds"
cpu1=$(cpu_ticks) ns1=$(run_ns) ctx1=$(switches) t1=$(date +%s%N)
wall_ms=$(((t1 - t0) / 1000000))
echo "idle_launcher_wall_ms: $wall_ms"
echo "idle_launcher_cpu_ms: $(((cpu1 - cpu0) * 1000 / ticks))"
echo "idle_launcher_run_us: $(((ns1 - ns0) / 1000))"
echo "idle_launcher_wakeups_per_s: $(((ctx1 - ctx0) * 1000 / wall_ms))"
