# Sourced by the Wine tools: the environment one Wine architecture runs in.
#   vx_wine_env ARCH PREFIX    ARCH: win64 (wine64, native) or win32 (the
#                              32-bit loader under qemu-i386, see tools/i386-wine)
# Sets WINEPREFIX, WINEARCH, the pinned locale and VX_WINE, the loader to run.
# Every Wine suite runs in zh_CN.UTF-8: Wine takes the ANSI code page (936,
# as on the systems Setup.exe is made for) and the user's locale from it,
# so no result depends on the host's LANG. VX_WINE_LOCALE picks one of the
# other systems Setup.exe meets instead, for the cases about the system's
# code page: zh_TW.UTF-8 (950) or en_US.UTF-8 (1252). A Windows program
# keeps the code page it was started with, and its children take it from
# it, whatever their environment says.

vx_tools_dir=${vx_tools_dir:-$(cd "$(dirname "$0")" && pwd)}
vx_root=$(cd "$vx_tools_dir/.." && pwd)

# A locale (zh_CN.UTF-8, ...) built once per checkout for LOCPATH: hosts
# rarely have it.
vx_wine_locale() {
  locdir="$vx_root/build/locale"
  [ -f "$locdir/$1/LC_CTYPE" ] && return 0
  mkdir -p "$locdir"
  (
    flock 8
    [ -f "$locdir/$1/LC_CTYPE" ] && exit 0
    # localedef warns (exit 1) about harmless details of the source.
    localedef -i "${1%.UTF-8}" -f UTF-8 "$locdir/$1.tmp" >/dev/null 2>&1 || true
    [ -f "$locdir/$1.tmp/LC_CTYPE" ] || { echo "wine-env: cannot build the $1 locale" >&2; exit 1; }
    mv "$locdir/$1.tmp" "$locdir/$1"
  ) 8>"$locdir.lock"
}

vx_wine_env() {
  locale=${VX_WINE_LOCALE:-zh_CN.UTF-8}
  case "$locale" in
  zh_CN.UTF-8 | zh_TW.UTF-8 | en_US.UTF-8) ;;
  *)
    echo "wine-env: VX_WINE_LOCALE must be zh_CN.UTF-8, zh_TW.UTF-8 or en_US.UTF-8, not $locale" >&2
    return 1
    ;;
  esac
  vx_wine_locale "$locale" || return 1
  export WINEPREFIX="$2" WINEDEBUG="${WINEDEBUG:--all}"
  export LOCPATH="$vx_root/build/locale" LC_ALL="$locale" LANG="$locale"
  unset LANGUAGE
  case "$1" in
  win64)
    export WINEARCH=win64
    unset WINESERVER
    VX_WINE=wine
    VX_WINESERVER=wineserver
    ;;
  win32)
    runtime="$vx_root/build/i386-wine"
    if [ ! -x "$runtime/lib/wine/wine" ]; then
      echo "wine-env: no 32-bit Wine in $runtime (run ./run deps)" >&2
      return 1
    fi
    export WINEARCH=win32
    # The native server serves the 32-bit clients: the same protocol, and
    # no emulated process in the server's place.
    export WINESERVER=/usr/lib/wine/wineserver64
    # Only the processes qemu starts get the fault-frame shim; $LIB picks
    # the empty 64-bit stand-in for any native program they start.
    export QEMU_SET_ENV="LD_PRELOAD=$runtime/preload/\$LIB/vx-trapno.so"
    VX_WINE="$runtime/lib/wine/wine"
    VX_WINESERVER=$WINESERVER
    ;;
  *)
    echo "wine-env: unknown architecture $1" >&2
    return 1
    ;;
  esac
}
