#!/usr/bin/env bash
# Runs brevlin-kit-demo in a real X server (Xvfb): the window must be mapped with its
# title and size, and its screenshot must not be blank.
#   xvfb_smoke.sh DEMO PNG_CHECK OUT_PNG
set -euo pipefail
demo=$1 check=$2 out=$3
rm -f "$out"

inner=$(mktemp)
trap 'rm -f "$inner"' EXIT
cat >"$inner" <<INNER
set -e
"$demo" --screenshot "$out" --exit-after 20000 &
pid=\$!
for _ in \$(seq 1 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"brevlin-kit-demo".*867x461'; then break; fi
  sleep 0.1
done
xwininfo -root -tree | grep '"brevlin-kit-demo"' || { echo "no demo window on the X server"; kill \$pid; exit 1; }
wait \$pid
INNER
timeout 60 "$(dirname "$0")/../support/private_xvfb.sh" bash "$inner"
"$check" "$out" 867 461
