#!/usr/bin/env bash
# Start-up figures: a bare SDL window opening, timed from process start to the window
# exposed. The launcher's own start-up (to the server list shown) is meant to be read
# beside it from the same run. Uses the display there is, else a private Xvfb.
#   bench/startup_bench.sh BIN
set -euo pipefail
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
[[ -x "$bin/bench_sdl_window" ]] || exit 0

if [[ -z "${DISPLAY:-}" ]]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "startup: no display and no xvfb-run (scripts/install-deps installs xvfb)" >&2
    exit 0
  fi
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$bin"
fi

python3 "$here/startup_bench.py" sdl_window_open 20 '^shown' -- "$bin/bench_sdl_window"
