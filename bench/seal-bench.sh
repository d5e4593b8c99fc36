#!/usr/bin/env bash
# What the seal's check adds to an install run of a 100 MiB package: the
# three files read whole through SHA-256 (bench/seal_check_cost.cpp, the
# code Setup.exe runs), natively and under Wine (win64), against the run's
# own pacing of 50 ms per 16 KiB of compressed data.
# Usage: seal-bench.sh REPO_ROOT   (run by ./run bench)
set -euo pipefail
root=$1
out="$root/build/bench-seal"
rm -rf "$out"
mkdir -p "$out/files"
python3 - "$out/files" <<'PY'
import os, random, sys
random.seed(100)
for i in range(4):
    with open(os.path.join(sys.argv[1], f"part{i}.bin"), "wb") as f:
        f.write(random.randbytes(25 << 20))
open(os.path.join(sys.argv[1], "setup.exe"), "wb").write(b"second stage")
PY
"$root/build/host/vxpack" create "$out/files" "$out/medium" --title "bench " --fast -q
files=("$out/medium/_SETUP.LST" "$out/medium/_SETUP.z" "$out/medium/_SETUP.LIB")
data=$(stat -c %s "${files[1]}")
pacing=$(( (data + 16383) / 16384 * 50 ))
echo "== The seal's check on a package of $data compressed bytes (the run's pacing: ${pacing} ms)"
"$root/build/host/bench/seal_check_cost" "${files[@]}" | sed 's/^/host: /'
if [ -x "$root/build/win64/bench/seal_check_cost.exe" ]; then
  export WINEPREFIX="$root/build/win64/wineprefix" WINEDEBUG=-all
  "$root/tools/wine-prefix" "$WINEPREFIX"
  wine "$root/build/win64/bench/seal_check_cost.exe" "${files[@]}" | tr -d '\r' | sed 's/^/wine64: /'
fi
