# Sourced by the Wine tools: the environment one Wine architecture runs in.
#   vx_wine_env ARCH PREFIX    ARCH: win64 (wine64, native) or win32 (the
#                              32-bit loader under qemu-i386, see tools/i386-wine)
# Sets WINEPREFIX, WINEARCH, the pinned locale and VX_WINE, the loader to run.
# VX_WINE_LOCALE, when set, names the locale in zh_CN.UTF-8's place.
# Every Wine suite runs in zh_CN.UTF-8: Wine takes the ANSI code page (936,
# as on the systems Setup.exe is made for) and the user's locale from it,
# so no result depends on the host's LANG.

vx_tools_dir=${vx_tools_dir:-$(cd "$(dirname "$0")" && pwd)}
vx_root=$(cd "$vx_tools_dir/.." && pwd)

# A locale built once per checkout for LOCPATH: hosts rarely have it.
#   vx_wine_locale NAME      NAME: language_TERRITORY.UTF-8
vx_wine_locale() {
  locdir="$vx_root/build/locale"
  [ -f "$locdir/$1/LC_CTYPE" ] && return 0
  mkdir -p "$locdir"
  (
    flock 8
    [ -f "$locdir/$1/LC_CTYPE" ] && exit 0
    # localedef warns (exit 1) about harmless details of the source.
    localedef -i "${1%%.*}" -f UTF-8 "$locdir/$1.tmp" >/dev/null 2>&1 || true
    [ -f "$locdir/$1.tmp/LC_CTYPE" ] || { echo "wine-env: cannot build the $1 locale" >&2; exit 1; }
    mv "$locdir/$1.tmp" "$locdir/$1"
  ) 8>"$locdir.lock"
}

vx_wine_env() {
  # VX_WINE_LOCALE runs one program in another locale, as on a system
  # whose code page is not 936 (en_US.UTF-8: code page 1252).
  vx_locale=${VX_WINE_LOCALE:-zh_CN.UTF-8}
  vx_wine_locale "$vx_locale" || return 1
  export WINEPREFIX="$2" WINEDEBUG="${WINEDEBUG:--all}"
  export LOCPATH="$vx_root/build/locale" LC_ALL="$vx_locale" LANG="$vx_locale"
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
