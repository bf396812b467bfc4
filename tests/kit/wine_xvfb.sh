#!/usr/bin/env bash
# Runs a windowed Windows program under Wine on a fresh Xvfb display of its own, or a script that
# starts such programs through $BREVLIN_WINE_RUN (scripts/wine-run). Windowed programs get
# a Wine prefix of their own (wine-ui in the working folder), so that they never share a
# Wine server, and with it a desktop process, with the console tests that run without a
# display. The display has 24-bit colour unless BREVLIN_XVFB_DEPTH names another depth.
#   wine_xvfb.sh PROGRAM.exe [ARGS...] | wine_xvfb.sh SCRIPT [ARGS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export BREVLIN_WINE_DISPLAY=1
export BREVLIN_WINEPREFIX="${BREVLIN_WINEPREFIX_UI:-$PWD/wine-ui}"
export BREVLIN_WINE_RUN="$root/scripts/wine-run"
if [[ "$1" == *.exe ]]; then set -- "$BREVLIN_WINE_RUN" "$@"; fi

# Xvfb has no window manager, and Wine waits 2 s for one each time it hides a managed
# window: the prefix leaves the windows unmanaged.
if [[ ! -f "$BREVLIN_WINEPREFIX/.brevlin-unmanaged" ]]; then
  "$BREVLIN_WINE_RUN" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
  # The Wine server that made the prefix has a desktop without a display: a program started
  # on Xvfb while it lingers joins it and cannot create a window. Wait until it is gone.
  WINEPREFIX="$BREVLIN_WINEPREFIX" wineserver -w 2>/dev/null || true
  touch "$BREVLIN_WINEPREFIX/.brevlin-unmanaged"
fi

inner=$(mktemp)
trap 'rm -f "$inner"' EXIT
# The Wine server and its desktop process end before the display does.
cat >"$inner" <<'INNER'
rc=0
"$@" || rc=$?
WINEPREFIX="$BREVLIN_WINEPREFIX" wineserver -k 2>/dev/null || true
exit $rc
INNER
timeout 170 "$root/tests/support/private_xvfb.sh" bash "$inner" "$@"
