#!/usr/bin/env bash
# Start-up to the first window under Wine (win64): Setup.exe on a small
# package against a bare Win32 program that only registers a class and
# shows a window, the median of seven runs each. Setup.exe's goal is at
# most 1.2 times the bare program's.
# Usage: startup-bench.sh REPO_ROOT   (DISPLAY set; run by ./run bench)
set -euo pipefail
root=$1
out="$root/build/bench-startup"
prefix="$root/build/win64/wineprefix"
bench="$root/build/win64/bench"
for program in "$bench/first_window.exe" "$bench/bare_window.exe" "$root/build/win64/Setup.exe"; do
  [ -f "$program" ] || { echo "startup-bench: $program is missing; build the win64 tree" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out/files"
echo "read me" >"$out/files/readme.txt"
"$root/build/host/vxpack" create "$out/files" "$out/medium" --title "bench " --setup-exe "$root/build/win64/Setup.exe" -q
"$root/tools/wine-prefix" "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all

median_ms() {  # PROGRAM: the median time to its first window, in ms
  local runs=()
  wine "$bench/first_window.exe" "$1" >/dev/null  # once, to warm the caches
  for _ in 1 2 3 4 5 6 7; do
    runs+=("$(wine "$bench/first_window.exe" "$1" | tr -d '\r' | awk '/first_window_ms/ {print $2}')")
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 4p
}

bare=$(median_ms "$(winepath -w "$bench/bare_window.exe")")
setup=$(median_ms "$(winepath -w "$out/medium/Setup.exe")")
echo "== start-up to the first window under Wine (win64), median of 7"
printf 'bare Win32 program %8s ms\nSetup.exe          %8s ms  (%s x the bare program; goal at most 1.2)\n' \
  "$bare" "$setup" "$(awk -v s="$setup" -v b="$bare" 'BEGIN { printf "%.2f", s / b }')"
rm -rf "$out"
