#!/usr/bin/env bash
# brevlin-kit-demo.exe under Wine (started by wine_xvfb.sh): the window must be mapped
# with its title and size, and its screenshot must not be blank.
#   wine_demo_smoke.sh DEMO.exe PNG_CHECK.exe OUT_PNG
set -euo pipefail
demo=$1 check=$2 out=$3
rm -f "$out"
"$BREVLIN_WINE_RUN" "$demo" --screenshot "$out" --exit-after 60000 &
pid=$!
for _ in $(seq 1 300); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"brevlin-kit-demo".*867x461'; then break; fi
  sleep 0.1
done
xwininfo -root -tree | grep '"brevlin-kit-demo"' || { echo "no demo window on the X server"; kill $pid; exit 1; }
wait $pid
"$BREVLIN_WINE_RUN" "$check" "$out" 867 461
