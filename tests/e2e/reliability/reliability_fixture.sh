#!/bin/sh
# Prepares the mounts the reliability cases need and takes them away again.
# Runs from ctest, before and after the cases:
#   small-disk   a 300 KiB tmpfs, to fill while extracting
#   medium       a plain folder, and medium-ro, the same folder bound
#                read-only (writes through it fail even for root)
# Mounting needs root, or a user who holds the capability in a user and
# mount namespace of its own: `./run test` runs the Windows suites in one
# (unshare), with the Wine server inside it, so every process of the suite
# sees the same mounts. Where neither holds, the mounts are left out and
# the reason is written to DIR/mounts-unavailable: the cases that need
# them are then skipped with that reason.
# Usage: reliability_fixture.sh setup|cleanup DIR
set -eu
action=$1
dir=$2
unavailable="$dir/mounts-unavailable"

unmount() {
  if mountpoint -q "$1"; then umount "$1" 2>/dev/null || umount -l "$1"; fi
}

case "$action" in
setup)
  mkdir -p "$dir/small-disk" "$dir/medium" "$dir/medium-ro"
  rm -f "$unavailable"
  unmount "$dir/small-disk"
  unmount "$dir/medium-ro"
  rm -rf "$dir/medium"/*
  if ! why=$( { mount -t tmpfs -o size=300k,mode=0777 vx-small-disk "$dir/small-disk" &&
                mount --bind "$dir/medium" "$dir/medium-ro" &&
                mount -o remount,bind,ro "$dir/medium-ro"; } 2>&1 ); then
    unmount "$dir/small-disk"
    unmount "$dir/medium-ro"
    echo "cannot mount as uid $(id -u) outside a user and mount namespace of its own (run the cases through ./run test): $why" |
      tr '\n' ' ' >"$unavailable"
    echo "reliability fixture: the mount cases will be skipped: $(cat "$unavailable")"
  fi
  ;;
cleanup)
  unmount "$dir/small-disk"
  unmount "$dir/medium-ro"
  rm -rf "$dir/small-disk" "$dir/medium" "$dir/medium-ro" "$unavailable"
  ;;
*)
  echo "usage: $0 setup|cleanup DIR" >&2
  exit 2
  ;;
esac
