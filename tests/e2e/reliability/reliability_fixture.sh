#!/bin/sh
# Prepares what the reliability cases need of the machine and takes it
# away again. Runs as root from ctest, before and after the cases:
#   small-disk   a 300 KiB tmpfs, to fill while extracting
#   medium       a plain folder, and medium-ro, the same folder bound
#                read-only (writes through it fail even for root)
#   locale       zh_CN.UTF-8 built for LOCPATH, so that the Windows
#                programs run with code page 936 as their ANSI code page
# Usage: reliability_fixture.sh setup|cleanup DIR
set -eu
action=$1
dir=$2

unmount() {
  if mountpoint -q "$1"; then umount "$1" 2>/dev/null || umount -l "$1"; fi
}

case "$action" in
setup)
  mkdir -p "$dir/small-disk" "$dir/medium" "$dir/medium-ro"
  unmount "$dir/small-disk"
  unmount "$dir/medium-ro"
  mount -t tmpfs -o size=300k,mode=0777 vx-small-disk "$dir/small-disk"
  rm -rf "$dir/medium"/*
  mount --bind "$dir/medium" "$dir/medium-ro"
  mount -o remount,bind,ro "$dir/medium-ro"
  if [ ! -f "$dir/locale/zh_CN.UTF-8/LC_CTYPE" ]; then
    mkdir -p "$dir/locale"
    localedef -i zh_CN -f UTF-8 "$dir/locale/zh_CN.UTF-8" || [ -f "$dir/locale/zh_CN.UTF-8/LC_CTYPE" ]
  fi
  ;;
cleanup)
  unmount "$dir/small-disk"
  unmount "$dir/medium-ro"
  rm -rf "$dir/small-disk" "$dir/medium" "$dir/medium-ro"
  ;;
*)
  echo "usage: $0 setup|cleanup DIR" >&2
  exit 2
  ;;
esac
