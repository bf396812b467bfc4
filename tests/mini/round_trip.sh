#!/usr/bin/env bash
# The whole road of a library through the operator's tools and the launcher's merge:
# lib synth -> site build -> every part file merged, in a shuffled order, into an empty
# game folder -> lib compare with the source says identical.
#   [BREVLIN_RUNNER=scripts/wine-run] round_trip.sh PACK FORMAT [synth options...]
# BREVLIN_RUNNER starts PACK (scripts/wine-run for the Windows build's).
set -euo pipefail
pack_program=$1
format=$2
shift 2
runner=(${BREVLIN_RUNNER:-})
pack() { "${runner[@]}" "$pack_program" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ext=$format
mkdir -p "$work/res/Data/Sub"
pack lib synth --format "$format" --images 1000 --seed 11 "$@" "$work/res/Data/Big.$ext" >/dev/null
pack lib synth --format "$format" --images 37 --seed 12 "$@" "$work/res/Data/Sub/Small.$ext" >/dev/null
printf 'a sound' >"$work/res/Data/Sub/Hit.wav"
pack site build --resources "$work/res" --out "$work/site" --password 'p@ss' --part-bytes 30000 >/dev/null

# Shuffled, reproducibly.
mapfile -t parts < <(find "$work/site/Data" -type f ! -name '*.z' |
  awk 'BEGIN { srand(4242) } { print rand() "\t" $0 }' | sort | cut -f2-)
[[ ${#parts[@]} -gt 10 ]] || { echo "too few parts: ${#parts[@]}"; exit 1; }

mkdir "$work/game"
pack minipack merge "$work/site/MiniVer.dat" --password 'p@ss' --out "$work/game" "${parts[@]}" >"$work/merge.json"
grep -q "\"merged\": ${#parts[@]}" "$work/merge.json" || { cat "$work/merge.json"; exit 1; }

for lib in "Data/Big.$ext" "Data/Sub/Small.$ext"; do
  pack lib compare "$work/res/$lib" "$work/game/$lib"
done
# No parked part files are left behind.
if find "$work/game" -name "*.$ext[0-9]*" | grep -q .; then
  echo "parked part files left"; exit 1
fi
# A partial merge is told apart from the source.
mkdir "$work/partial"
pack minipack merge "$work/site/MiniVer.dat" --password 'p@ss' --out "$work/partial" "${parts[0]}" >/dev/null
partial_lib=$(cd "$work/partial" && find Data -name "*.$ext")
if pack lib compare "$work/res/$partial_lib" "$work/partial/$partial_lib" >/dev/null; then
  echo "a partial library compared identical"; exit 1
fi
echo "round trip $format: ${#parts[@]} parts identical"
