#!/usr/bin/env bash
# Runs a command on an X server of its own: Xvfb picks a free display number itself and
# writes it to a pipe (-displayfd), so tests that start together never share a display
# (xvfb-run -a looks for a free number first and starts the server after, and two runs
# can take the same one). The display has 24-bit colour unless BREVLIN_XVFB_DEPTH names
# another depth. The server ends with the command; the command's exit code is kept.
#   private_xvfb.sh COMMAND [ARGS...]
set -euo pipefail
command -v Xvfb >/dev/null || { echo "Xvfb missing (scripts/install-deps installs xvfb)"; exit 1; }
log=$(mktemp)
xvfb_pid=
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -f "$log"
}
trap cleanup EXIT
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 "1024x768x${BREVLIN_XVFB_DEPTH:-24}" -nolisten tcp >"$log" 2>&1 &
xvfb_pid=$!
display=
read -r -t 30 display <&"$fd" || { echo "Xvfb did not start" >&2; cat "$log" >&2; exit 1; }
exec {fd}<&-
rc=0
DISPLAY=:$display "$@" || rc=$?
exit $rc
