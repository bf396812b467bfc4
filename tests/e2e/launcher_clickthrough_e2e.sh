#!/usr/bin/env bash
# The launcher driven as a player drives it, with real pointer and key events on an X
# server of its own, in the demo world (resource site, three gates, MaxClient 2):
#   a click on a server node connects to that server's gate;
#   the register button opens the new-account dialog; typed fields and OK create the
#     account at the gate, whose reply the launcher shows (answered with Enter);
#   the start button starts the game client with a valid launch record; the client
#     streams a library part through the launcher's local server and reports the reload;
#   a second client fills MaxClient: the window hides, and shows again when one ends;
#   the close button asks first while a client is connected (answered by a click on
#     Yes), and the client hears that the launcher closes (notice 10020).
#   launcher_clickthrough_e2e.sh BIN LAUNCHER
# Exits 77 (skipped) without Xvfb, xdotool or nginx.
set -euo pipefail
bin=$1 launcher_exe=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/drive.sh"
drive_have_tools || { echo "Xvfb or xdotool missing: skipped"; exit 77; }
command -v nginx >/dev/null || [[ -x /usr/sbin/nginx ]] || { echo "nginx missing: skipped"; exit 77; }
source "$here/../../scripts/lib/demo-world.sh"

work=$(mktemp -d)
launcher_pid=
cleanup() {
  if [[ -n "$launcher_pid" ]]; then
    kill -TERM "$launcher_pid" 2>/dev/null || true
    wait "$launcher_pid" 2>/dev/null || true
  fi
  # Clients left behind by a failed run.
  local pid
  for pid in ${client_pids:-}; do kill "$pid" 2>/dev/null || true; done
  demo_world_stop
  drive_stop
  rm -rf "$work"
}
trap cleanup EXIT

fail=0
check() {  # check "what went wrong" command...
  local what=$1
  shift
  "$@" || {
    echo "FAILED: $what"
    fail=1
  }
}
json_field() { python3 -c 'import json, sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$1" "$2"; }

demo_world_build "$bin" "$launcher_exe" "$work/world" >"$work/world.log" 2>&1 || {
  cat "$work/world.log"
  exit 1
}
drive_xvfb_start "$work"
mkdir -p "$work/home"
DRIVE_STATE=$work/state.log
: >"$DRIVE_STATE"
clients=$work/clients.out  # the game clients write to the launcher's output
BREVLIN_CLIENT_SIM_STAY=1 BREVLIN_STATE_LOG="$DRIVE_STATE" HOME="$work/home" "$DEMO_LAUNCHER" >"$clients" \
  2>"$work/launcher.err" &
launcher_pid=$!
DRIVE_PID=$launcher_pid
drive_wait '^startup ended' 120 >/dev/null
drive_wait '^node Demo / Dusk ' >/dev/null

# A server node: the launcher connects to the second gate.
drive_mark
drive_click_node 'Demo / Dusk'
drive_wait '^buttons 1$' >/dev/null
drive_wait '^status 0 服务器已连接' >/dev/null
drive_wait_file "$work/world/gates/gate2.err" 'accepted a connection' >/dev/null
check "the first gate was reached instead" bash -c "! grep -q 'accepted' '$work/world/gates/gate1.err'"

# The new-account dialog, filled with key events.
drive_click_control TuRegisterButton
drive_wait '^window newaccount shown ' >/dev/null
fields=(player7 secret77 secret77 "Pat Player" "" "first pet" tiger "favourite food" rice pat@example.com)
for i in "${!fields[@]}"; do
  [[ -n "${fields[$i]}" ]] || continue
  drive_click_field newaccount "$i"
  drive_type "${fields[$i]}"
done
drive_mark
drive_click_field newaccount ButtonOK
created=$(drive_wait_file "$work/world/gates/gate2.out" '"msgid":2002')
for pair in sAccount=player7 sPassword=secret77 "sUserName=Pat Player" "sQuiz=first pet" sAnswer=tiger \
  "sQuiz2=favourite food" sAnswer2=rice sEMail=pat@example.com; do
  check "the gate got ${pair%%=*} '$(json_field "$created" "${pair%%=*}")', typed '${pair#*=}'" \
    test "$(json_field "$created" "${pair%%=*}")" = "${pair#*=}"
done
drive_wait '^message 注册成功 \| ' >/dev/null
drive_wait '^window message shown ' >/dev/null
drive_focus_window message
drive_key Return
drive_wait '^answer message ok$' >/dev/null
drive_wait '^window newaccount hidden$' >/dev/null

# The game client: a valid launch record, a library part streamed, the reload reported.
drive_mark
drive_click_control TuStartBtton
drive_wait_file "$clients" '"event":"fetched"' >/dev/null
client_pids=$(pgrep -P "$launcher_pid" -f "$DEMO_GAME_DIR/Client.sh" || true)
first_client=$(head -1 <<<"$client_pids")
check "no game client runs under the launcher" test -n "$first_client"
record=$(tr '\0' '\n' <"/proc/$first_client/cmdline" | sed -n 2p)
fields_json=$("$bin/brevlin-client-sim" --print-launch-record "$record")
check "the launch record names another server: $fields_json" \
  test "$(json_field "$fields_json" ServerName)/$(json_field "$fields_json" ServerPort)" = "Dusk/${DEMO_GATE_PORTS[1]}"
check "the launch record has the micro-client off" test "$(json_field "$fields_json" EnableMini)" = True
fetched=$(grep '"event":"fetched"' "$clients")
check "the client lacks images after the reload: $fetched" test "$(json_field "$fetched" missing)" = 0
check "the client got no reload notice for its library" grep -q '"file":"Data/Hum.wzl","ident":10006' "$clients"
check "the library part did not reach the game folder" test -s "$DEMO_GAME_DIR/Data/Hum.wzl"

# MaxClient 2: the second client hides the launcher; one ending brings it back.
drive_click_control TuStartBtton
drive_wait '^window main hidden$' >/dev/null
drive_mark
kill "$first_client"
drive_wait '^window main shown ' >/dev/null

# Closing with a client connected: the question, Yes by a click, notice 10020.
drive_mark
drive_click_control TuCloseButton
drive_wait '^ask ' >/dev/null
drive_wait '^window message shown ' >/dev/null
drive_click_field message 0
rc=0
wait "$launcher_pid" || rc=$?
launcher_pid=
check "the launcher ended with $rc" test "$rc" = 0
check "the question was not answered yes" grep -qx 'answer message yes' "$DRIVE_STATE"
check "the client still connected was not told the launcher closes" grep -q '"file":"","ident":10020' "$clients"

if [[ $fail != 0 ]]; then
  echo "--- state log"
  cat "$DRIVE_STATE"
  echo "--- clients"
  cat "$clients"
fi
exit $fail
