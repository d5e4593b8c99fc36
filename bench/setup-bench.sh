#!/usr/bin/env bash
# Whole install runs of Setup.exe (win64, under Wine) on packages of 1 MiB
# and 10 MiB of compressed data, timed against the prescribed waits: two
# seconds at the end and 50 ms per chunk read (each entry's final empty
# read included). The sizes of Setup.exe are size-bench.sh's.
# Usage: setup-bench.sh REPO_ROOT   (DISPLAY set; run by ./run bench)
set -euo pipefail
root=$1
out="$root/build/bench-setup"
prefix="$root/build/win64/wineprefix"
rm -rf "$out"
mkdir -p "$out"
"$root/tools/wine-prefix" "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all

now_ms() { date +%s%3N; }

# A second stage that ends at once, so the run is the bootstrapper's own.
make_package() {  # name, MiB
  local dir="$out/$1" files="$out/$1-files"
  mkdir -p "$files"
  python3 - "$files" "$2" <<'PY'
import random, sys, os
folder, mib = sys.argv[1], int(sys.argv[2])
random.seed(mib)
# Four entries of incompressible data: compressed size ~ the data's size.
for i in range(4):
    with open(os.path.join(folder, f"part{i}.bin"), "wb") as f:
        f.write(random.randbytes(mib * (1 << 20) // 4))
PY
  cp "$root/build/win64/tests/stage2/stage2_probe.exe" "$files/setup.exe"
  "$root/build/host/vxpack" create "$files" "$dir" --title "bench " --setup-exe "$root/build/win64/Setup.exe" -q
}

# The prescribed floor of a package, from its list: 2000 ms plus 50 ms for
# every read call, ceil(size / 16384) + 1 per entry.
floor_ms() {
  python3 - "$1" <<'PY'
import struct, sys, os
folder = sys.argv[1]
lst = next(os.path.join(folder, n) for n in os.listdir(folder) if n.upper() == "_SETUP.LST")
data = open(lst, "rb").read()
count = struct.unpack("<I", data[-4:])[0]
calls = 0
for i in range(count):
    size = struct.unpack("<i", data[93 * i + 81: 93 * i + 85])[0]
    calls += -(-size // 16384) + 1
print(2000 + 50 * calls)
PY
}

# What the waits really last: the tick counter moves in steps, so each
# BusyDelay(50) lasts until the first step at or past 50 ms.
probe=$(wine "$root/build/win64/bench/tick_probe.exe" | tr -d '\r')
step=$(awk '/tick_step_ms/ {print $2}' <<<"$probe")
delay50=$(awk '/busy_delay_50_ms/ {print $2}' <<<"$probe")
delay2000=$(awk '/busy_delay_2000_ms/ {print $2}' <<<"$probe")

# The window work of one chunk without the wait: messages, gauge, update.
chunk_work=$(wine "$root/build/win64/bench/chunk_cost.exe" | tr -d '\r' | awk '{print $(NF-1)}')

# Wine's own cost of starting a program, measured with the stand-in stage.
wine "$root/build/win64/tests/stage2/stage2_probe.exe" || true
start=$(now_ms)
for _ in 1 2 3; do wine "$root/build/win64/tests/stage2/stage2_probe.exe" || true; done
startup=$(( ($(now_ms) - start) / 3 ))

echo "== Setup.exe whole runs under Wine"
echo "on this tick counter (median step ${step} ms) BusyDelay(50) lasts ${delay50} ms, BusyDelay(2000) ${delay2000} ms;"
echo "start-up of a Wine program alone: ${startup} ms; window work per chunk without the wait: ${chunk_work} ms"
printf '%-8s %9s %9s %8s %12s %8s\n' package floor_ms wall_ms ratio tick_floor_ms ratio_tick
for mib in 1 10; do
  make_package "p$mib" "$mib"
  floor=$(floor_ms "$out/p$mib")
  calls=$(( (floor - 2000) / 50 ))
  start=$(now_ms)
  wine "$out/p$mib/Setup.exe"
  wall=$(( $(now_ms) - start ))
  # ratio: against the nominal waits; ratio_tick: against the waits as the
  # tick counter lets them end, plus the start-up of the two Wine programs
  # (Setup.exe and the second stage), which no bootstrapper can avoid.
  python3 -c "
floor, wall, startup, calls = $floor, $wall, $startup, $calls
tick_floor = $delay2000 + calls * $delay50 + 2 * startup
print(f'{\"${mib} MiB\":<8} {floor:>9} {wall:>9} {wall/floor:>8.3f} {tick_floor:>12.0f} {wall/tick_floor:>8.3f}')"
done
echo "goal: at most 1.05 (the nominal ratio cannot reach it while BusyDelay(50) itself lasts ${delay50} ms)"
