#!/usr/bin/env bash
# The size of Setup.exe in both Windows trees, against the limit and the
# goal for the 32-bit build, with the largest contributors and functions
# from each link map (build/<tree>/Setup.map, written by every link; the
# program's own code is the one object unity_0_cxx.cxx.obj, as it is
# compiled as one translation unit). Fails when the 32-bit build is over
# the limit, so that a regression shows.
# Usage: size-bench.sh REPO_ROOT   (run by ./run bench)
set -euo pipefail
root=$1
limit=163840  # 160 KiB
goal=131072   # 128 KiB

echo "== Setup.exe sizes (MinSizeRel, stripped)"
for tree in win32 win64; do
  printf '%-6s %8d bytes\n' "$tree" "$(stat -c %s "$root/build/$tree/Setup.exe")"
done
for tree in win32 win64; do
  echo "-- $tree link map"
  "$root/tools/link-map-top" "$root/build/$tree/Setup.map" 15
done
size=$(stat -c %s "$root/build/win32/Setup.exe")
echo "win32: ${size} bytes; limit ${limit}, goal ${goal}"
if [ "$size" -gt "$limit" ]; then
  echo "win32 Setup.exe is over the limit by $((size - limit)) bytes"
  exit 1
fi
