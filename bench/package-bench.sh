#!/usr/bin/env bash
# Package benchmark: `vxpack create` and `vxpack test` on about 150 MB of
# this machine's own binaries and texts, one entry per file, against
# gzip -9, zlib level 9 and a plain zlib inflate loop with the same 16 KiB
# buffers; libdeflate's whole-buffer decompression is printed as the
# ceiling. Then `create` with 1 and 2 jobs, and the peak memory of
# `create` for one file of 300 MB. The machine may be shared: the load
# average is printed beside the figures. Usage: bench/package-bench.sh REPO_ROOT
set -euo pipefail
root=$1
build=$root/build/host
vxpack=$build/vxpack
reference=$build/bench/inflate_reference
corpus=$root/build/bench-corpus
files=$corpus/files

for program in "$vxpack" "$reference"; do
  [ -x "$program" ] || { echo "package-bench: $program is missing; build the host tree first" >&2; exit 1; }
done

# The corpus: shared libraries up to ~100 MB and texts up to ~50 MB, in
# path order, flattened into one folder with short ASCII names.
make_corpus() {
  rm -rf "$files"
  mkdir -p "$files"
  local n=0 budget
  pick() {
    budget=$1
    shift
    while IFS= read -r -d '' path; do
      local size
      size=$(stat -c %s "$path")
      [ "$size" -le "$budget" ] || continue
      budget=$((budget - size))
      n=$((n + 1))
      local name
      name=$(printf '%05d-%s' "$n" "$(basename "$path")" | tr -c 'A-Za-z0-9._+-' '_' | cut -c1-72)
      name=${name%.}
      cp "$path" "$files/$name"
      [ "$budget" -gt 16384 ] || break
    done < <("$@" -print0 2>/dev/null | sort -z)
  }
  pick $((100 * 1000 * 1000)) find /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -name '*.so*' -size +16k -size -8M
  pick $((50 * 1000 * 1000)) find /usr/share/doc /usr/include /usr/share/perl /usr/share/perl5 /usr/lib/python3 \
    -type f \( -name '*.h' -o -name '*.py' -o -name '*.pm' -o -name '*.txt' -o -name '*.html' -o -name copyright \) \
    -size +4k -size -4M
  touch "$corpus/.complete"
}
[ -f "$corpus/.complete" ] || make_corpus

seconds() { date +%s.%N; }
# Wall time of one run of a command, in seconds.
time_of() {
  local start end
  start=$(seconds)
  "$@" >/dev/null
  end=$(seconds)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
mb() { awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1e6 }'; }
rate() { awk -v b="$1" -v t="$2" 'BEGIN { printf "%.1f MB/s", b / 1e6 / t }'; }
verdict() { awk -v r="$1" -v g="$2" -v op="$3" 'BEGIN { ok = (op == "<=") ? r <= g : r >= g; print ok ? "met" : "MISSED" }'; }

count=$(find "$files" -type f | wc -l)
input=$(find "$files" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
echo "== package benchmark: $count files, $(mb "$input") in $files"

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "load average before: $(load) on $(nproc) cores"
rm -rf "$corpus/pkg" "$corpus/pkg-fast" "$corpus/pkg-j1" "$corpus/pkg-j2"
start=$(seconds); "$vxpack" create "$files" "$corpus/pkg" --title "Benchmark" -q 2>/dev/null; end=$(seconds)
create_time=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
jobs=$(nproc)
package=$(stat -c %s "$corpus/pkg/_SETUP.z")
start=$(seconds); "$vxpack" create "$files" "$corpus/pkg-fast" --title "Benchmark" --fast -q 2>/dev/null; end=$(seconds)
fast_time=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
fast=$(stat -c %s "$corpus/pkg-fast/_SETUP.z")
start=$(seconds)
gzip_size=$(find "$files" -type f -print0 | sort -z | xargs -0 gzip -9 -c | wc -c)
end=$(seconds)
gzip_time=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
read -r zlib9_time zlib9 < <("$reference" zlib9-size "$files")

pct() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f %%", 100 * a / b }'; }
printf '%-28s %8s s  %10s  %s of input\n' "vxpack create -j$jobs" "$create_time" "$(mb "$package")" "$(pct "$package" "$input")"
printf '%-28s %8s s  %10s  %s of input\n' "vxpack create --fast" "$fast_time" "$(mb "$fast")" "$(pct "$fast" "$input")"
printf '%-28s %8s s  %10s  %s of input\n' "gzip -9, file by file" "$gzip_time" "$(mb "$gzip_size")" "$(pct "$gzip_size" "$input")"
printf '%-28s %8.2f s  %10s  %s of input\n' "zlib level 9 (reference)" "$zlib9_time" "$(mb "$zlib9")" "$(pct "$zlib9" "$input")"
size_ratio=$(awk -v a="$package" -v b="$zlib9" 'BEGIN { printf "%.4f", a / b }')
echo "package size / zlib level 9:  $size_ratio  (goal <= 0.98: $(verdict "$size_ratio" 0.98 "<="))"
create_ratio=$(awk -v a="$create_time" -v b="$gzip_time" 'BEGIN { printf "%.2f", a / b }')
echo "create time / gzip -9:        $create_ratio  (create on $jobs cores, gzip on one; goal <= 1.0: $(verdict "$create_ratio" 1.0 "<="))"

# Jobs: the same tree with 1 and 2 jobs, one after the other; the packages
# must be the same byte for byte.
# Each run's processor time beside its wall time tells how much of the
# machine it really had.
timed_create() {
  /usr/bin/time -f '%e %U %S' "$vxpack" create "$files" "$1" --title "Benchmark" -q -j "$2" 2>&1 >/dev/null |
    tail -1 | awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }'
}
read -r j1_time j1_cpu < <(timed_create "$corpus/pkg-j1" 1)
read -r j2_time j2_cpu < <(timed_create "$corpus/pkg-j2" 2)
same=identical
for f in _SETUP.LST _SETUP.z _SETUP.LIB; do cmp -s "$corpus/pkg-j1/$f" "$corpus/pkg-j2/$f" || same=DIFFERENT; done
printf '%-28s %8s s  (processor time %s s)\n' "vxpack create -j1" "$j1_time" "$j1_cpu"
printf '%-28s %8s s  (processor time %s s)\n' "vxpack create -j2" "$j2_time" "$j2_cpu"
jobs_ratio=$(awk -v a="$j1_time" -v b="$j2_time" 'BEGIN { printf "%.2f", a / b }')
echo "create -j1 / -j2 time:        $jobs_ratio  (goal >= 1.8: $(verdict "$jobs_ratio" 1.8 ">=")); packages $same"
echo "load average after create:    $(load)"

# Memory: one file of 300 MB (random bytes: the output is as large as the
# input), packed alone; the peak resident set as /usr/bin/time sees it.
big=$corpus/big
if [ ! -f "$big/large.bin" ]; then
  rm -rf "$big"
  mkdir -p "$big"
  head -c 300000000 /dev/urandom >"$big/large.bin"
fi
rm -rf "$corpus/pkg-big"
peak_kb=$(/usr/bin/time -f '%M' "$vxpack" create "$big" "$corpus/pkg-big" --title "Benchmark" -q 2>&1 >/dev/null | tail -1)
peak=$((peak_kb * 1024))
printf '%-28s %10s  for a file of %s\n' "vxpack create peak memory" "$(mb "$peak")" "$(mb 300000000)"
mem_ratio=$(awk -v a="$peak" 'BEGIN { printf "%.3f", a / 300000000 }')
echo "peak memory / file size:      $mem_ratio  (goal < 1.0: $(verdict "$mem_ratio" 0.999 "<="))"
rm -rf "$corpus/pkg-big" "$corpus/pkg-j1" "$corpus/pkg-j2"

"$vxpack" test "$corpus/pkg" -q  # once, so that every run reads from the cache
# The machine is shared: the two alternate, and each keeps its best of five.
test_time=""
zlib_time=""
for _ in 1 2 3 4 5; do
  test_time=$(smaller "$(time_of "$vxpack" test "$corpus/pkg" -q)" "$test_time")
  zlib_time=$(smaller "$(time_of "$reference" zlib "$corpus/pkg")" "$zlib_time")
done
read -r libdeflate_time _ < <("$reference" libdeflate "$corpus/pkg")
printf '%-28s %8s s  %s\n' "vxpack test" "$test_time" "$(rate "$input" "$test_time")"
printf '%-28s %8s s  %s\n' "zlib inflate loop, 16 KiB" "$zlib_time" "$(rate "$input" "$zlib_time")"
printf '%-28s %8.4f s  %s (ceiling)\n' "libdeflate, whole buffer" "$libdeflate_time" "$(rate "$input" "$libdeflate_time")"
speed_ratio=$(awk -v a="$zlib_time" -v b="$test_time" 'BEGIN { printf "%.4f", a / b }')
echo "test speed / zlib reference:  $speed_ratio  (goal >= 0.95: $(verdict "$speed_ratio" 0.95 ">="))"

# extract writes each file under a temporary name, syncs it to the disk and
# renames it into place: the price of leaving no half file, beside test,
# which reads and inflates the same package without writing.
extract_time=""
for _ in 1 2 3; do
  rm -rf "$corpus/extracted"
  extract_time=$(smaller "$(time_of "$vxpack" extract "$corpus/pkg" -d "$corpus/extracted" -q)" "$extract_time")
done
rm -rf "$corpus/extracted"
printf '%-28s %8s s  %s (each file synced, then renamed)\n' "vxpack extract" "$extract_time" "$(rate "$input" "$extract_time")"
