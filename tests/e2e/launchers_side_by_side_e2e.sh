#!/usr/bin/env bash
# Two launchers with different titles run side by side on one X server, each reaching its
# server list; the second one's window covers the first. A second start of the first then
# brings the first one's main window back on top of the stack with the input focus, ends
# at once and leaves nothing behind: no window, no state of its own, no new file; the
# other launcher runs on untouched.
#   launchers_side_by_side_e2e.sh BREVLIN BREVLIN_PACK SKIN
# Exits 77 (skipped) without Xvfb, the X tools or nginx.
set -euo pipefail
launcher=$1 pack=$2 skin=$3
for tool in Xvfb python3 xdotool xwininfo; do
  command -v $tool >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

source "$(dirname "$0")/../../scripts/lib/serve-site.sh"
source "$(dirname "$0")/lib/server_list.sh"

work=$(mktemp -d)
xvfb_pid= pid_a= pid_b=
cleanup() {
  for p in $pid_a $pid_b $xvfb_pid; do kill "$p" 2>/dev/null || true; done
  stop_site
  rm -rf "$work"
}
trap cleanup EXIT

# Polls `condition` (a command) until it holds, at most `tenths` tenths of a second.
wait_for() {
  local tenths=$1
  shift
  for _ in $(seq 1 "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

# One server list for both, served from loopback.
mkdir -p "$work/site"
cat >"$work/serverinfo.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<TServerInfo>
  <ServerList>(TServerList)
$(e2e_server_item 电信区 电信一区 7000)
  </ServerList>
</TServerInfo>
XML
"$pack" serverinfo encode "$work/serverinfo.xml" >"$work/site/list.txt"
site_rc=0
serve_site "$work/site" "$work" || site_rc=$?
[ "$site_rc" = 0 ] || { [ "$site_rc" = 77 ] && echo "nginx missing: skipped"; exit "$site_rc"; }

# Each launcher in a game folder of its own, with its own title.
for name in a b; do
  mkdir -p "$work/$name/game/data" "$work/$name/game/Map" "$work/$name/home"
  cat >"$work/$name/config.json" <<JSON
{"ConfigTitle": "side-$name-$$", "ServerListURL": "${SITE_URL}list.txt"}
JSON
  "$pack" assemble --exe "$launcher" --config "$work/$name/config.json" --skin "$skin" --out "$work/$name/game/brevlin"
  chmod +x "$work/$name/game/brevlin"
done

# A display of its own (see launcher_serverlist_e2e.sh), and a lock folder of the test's.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 30 display <&3 || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$display
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"

start() {  # start NAME: runs the launcher of NAME in the background
  BREVLIN_STATE_LOG="$work/$1/state.log" HOME="$work/$1/home" "$work/$1/game/brevlin" &
}
list_shown() { grep -qx 'servers 1' "$work/$1/state.log" 2>/dev/null; }
# The mapped top-level windows from the top of the stack down (xwininfo lists the
# root's children top first), and the ones of one process.
stack() { xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p' | while read -r w; do
  xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' && printf '%d\n' "$w"; done; }
windows_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | sort; }
top_window() { stack | head -1; }
focused() { xdotool getwindowfocus 2>/dev/null; }

start a
pid_a=$!
wait_for 300 list_shown a || { echo "the first launcher shows no server list"; cat "$work/a/state.log"; exit 1; }
start b
pid_b=$!
wait_for 300 list_shown b || { echo "the second launcher shows no server list"; cat "$work/b/state.log"; exit 1; }

main_a=$(windows_of $pid_a)
main_b=$(windows_of $pid_b)
[ "$(printf '%s\n' "$main_a" | wc -l)" = 1 ] && [ -n "$main_a" ] ||
  { echo "the first launcher should show one window, shows: '$main_a'"; exit 1; }
[ -n "$main_b" ] || { echo "the second launcher shows no window"; exit 1; }
b_on_top() { printf '%s\n' "$main_b" | grep -qx "$(top_window)"; }
wait_for 100 b_on_top || { echo "the second launcher does not cover the first: top $(top_window)"; exit 1; }

# The second start of the first launcher.
before_run=$(ls -A "$XDG_RUNTIME_DIR")
# The running launcher's own log files come and go on its logger's clock: left out.
game_files() { (cd "$work/a/game" && find . -path ./Log -prune -o -print | sort); }
before_game=$(game_files)
second_rc=0
BREVLIN_STATE_LOG="$work/second.log" HOME="$work/a/home" timeout 30 "$work/a/game/brevlin" || second_rc=$?

fail=0
a_in_front() { [ "$(top_window)" = "$main_a" ] && [ "$(focused)" = "$main_a" ]; }
wait_for 100 a_in_front ||
  { echo "the first launcher did not come to the front: top $(top_window), focus $(focused), its window $main_a"; fail=1; }
grep -qx 'brought to front' "$work/a/state.log" || { echo "the first launcher was not asked to the front"; fail=1; }
[ "$second_rc" = 0 ] || { echo "the second start ended with $second_rc"; fail=1; }
[ ! -e "$work/second.log" ] || { echo "the second start did work of its own:"; cat "$work/second.log"; fail=1; }
[ "$(ls -A "$XDG_RUNTIME_DIR")" = "$before_run" ] || { echo "the second start changed the lock folder"; fail=1; }
after_game=$(game_files)
[ "$after_game" = "$before_game" ] ||
  { echo "the second start changed the game folder:"; diff <(echo "$before_game") <(echo "$after_game"); fail=1; }
kill -0 $pid_a 2>/dev/null || { echo "the first launcher ended"; fail=1; }
kill -0 $pid_b 2>/dev/null || { echo "the other launcher ended"; fail=1; }
[ "$(windows_of $pid_b)" = "$main_b" ] || { echo "the other launcher's windows changed"; fail=1; }
! grep -q 'brought to front' "$work/b/state.log" || { echo "the other launcher came to the front too"; fail=1; }

for p in $pid_a $pid_b; do
  kill -TERM "$p" 2>/dev/null || true
  rc=0
  wait "$p" || rc=$?
  [ "$rc" = 0 ] || { echo "a launcher ended with $rc on SIGTERM"; fail=1; }
done
pid_a= pid_b=
exit $fail
