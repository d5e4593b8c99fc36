#!/usr/bin/env bash
# vxpack create on Linux and on Windows side by side: the package
# benchmark's corpus (made by package-bench.sh) packed by the host build
# and by vxpack.exe of each Windows tree under its Wine (x86_64 natively,
# i686 under qemu, so its times say more about the emulation than about
# the program), with one job and with every core. Each package is
# compared byte for byte with the Linux one. Usage: bench/windows-create-bench.sh REPO_ROOT
set -euo pipefail
root=$1
corpus=$root/build/bench-corpus
vxpack=$root/build/host/vxpack
[ -f "$corpus/.complete" ] || { echo "windows-create-bench: no corpus (package-bench.sh makes it)" >&2; exit 1; }
[ -x "$vxpack" ] || { echo "windows-create-bench: $vxpack is missing; build the host tree first" >&2; exit 1; }
jobs=$(nproc)
out=$corpus/windows-bench
rm -rf "$out"
mkdir -p "$out"

count=$(find "$corpus/files" -type f | wc -l)
input=$(find "$corpus/files" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
echo "== create on Linux and Windows: $count files, $(awk -v b="$input" 'BEGIN { printf "%.1f MB", b / 1e6 }')"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $jobs cores"

# run_create LABEL OUTPUT JOBS COMMAND...: wall time, processor time of
# the whole process tree, and whether the package is the Linux one's.
run_create() {
  local label=$1 output=$2 n=$3
  shift 3
  local times same=identical
  times=$(cd "$corpus" && /usr/bin/time -f '%e %U %S' "$@" create files "$output" --title "Benchmark" -q -j "$n" 2>&1 \
            >/dev/null | tail -1 | awk '{ printf "%.2f %.2f", $1, $2 + $3 }')
  if [ -n "${reference:-}" ]; then
    for f in _SETUP.LST _SETUP.z _SETUP.LIB; do cmp -s "$corpus/$output/$f" "$corpus/$reference/$f" || same=DIFFERENT; done
  else
    same="(the reference)"
  fi
  read -r wall cpu <<<"$times"
  printf '%-32s %8s s  (processor time %s s)  %s\n' "$label -j$n" "$wall" "$cpu" "$same"
}

reference=""
run_create "Linux x86_64" windows-bench/linux-j$jobs "$jobs" "$vxpack"
reference=windows-bench/linux-j$jobs
run_create "Linux x86_64" windows-bench/linux-j1 1 "$vxpack"
for arch in win64 win32; do
  exe=$root/build/$arch/vxpack.exe
  if [ ! -f "$exe" ]; then
    echo "$arch: no vxpack.exe (build the $arch tree)"
    continue
  fi
  wine=("$root/tools/wine-run" --arch="$arch" "$root/build/$arch/wineprefix" "$exe")
  "${wine[@]}" --version >/dev/null  # the prefix and the server up before the clock starts
  label="Windows $([ "$arch" = win64 ] && echo x86_64 || echo i686), Wine"
  run_create "$label" "windows-bench/$arch-j1" 1 "${wine[@]}"
  run_create "$label" "windows-bench/$arch-j$jobs" "$jobs" "${wine[@]}"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$out"
