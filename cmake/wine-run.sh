#!/bin/sh
# Runs a Windows program on this machine under wine, with the SDL DLLs
# taken from a folder and a wine prefix (wine's own C: drive and registry)
# of the build's own:
#   wine-run.sh --wine WINE --dlls DIR --prefix WINEPREFIX PROGRAM [ARGS...]
# The prefix is made on the first run (wine's slowest step, some seconds)
# and kept; runs at the same time wait for that. Wine's own messages are
# left out, and so are the .NET and HTML engines it would offer to fetch.
set -e
if [ "$1" != "--wine" ] || [ "$3" != "--dlls" ] || [ "$5" != "--prefix" ] || [ $# -lt 7 ]; then
  echo "usage: $0 --wine WINE --dlls DIR --prefix WINEPREFIX PROGRAM [ARGS...]" >&2
  exit 2
fi
wine=$2 dlls=$4 WINEPREFIX=$6
bin=$(dirname -- "$wine")
shift 6
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
# Windows looks for a program's DLLs in its own folder, then on the PATH.
WINEPATH="Z:$(printf '%s' "$dlls" | tr / '\\')"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES WINEPATH
if [ ! -f "$WINEPREFIX/.made" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.made" ]; then
      "$bin/wineboot" -i >/dev/null 2>&1
      "$bin/wineserver" -w
      : >"$WINEPREFIX/.made"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec "$wine" "$@"
