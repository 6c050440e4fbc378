#!/usr/bin/env bash
# The Windows installer under wine, as a machine's administrator runs it
# silently: it puts the game in C:\Program Files\Quovix with a Start menu
# entry and an entry in the system's list of programs; the installed game
# starts and shows its menu as the unpacked one does
# (tests/windows/wine_walk.sh menu-only); its
# uninstaller, silent too, takes every file, the Start menu entry and the
# programs entry away again, and leaves the C: drive as it found it.
#   installer_check.sh SETUP_EXE PROJECT_ROOT
# The wine prefix is QUOVIX_WINEPREFIX (default build-windows/wine).
set -uo pipefail
setup=$(readlink -f "$1")
root=$(readlink -f "$2")
. "$root/scripts/lib.sh"
require_tools wine Xvfb xdotool xwd convert
[ -f "$setup" ] || { echo "FAIL: no $setup"; exit 1; }
export WINEPREFIX=${QUOVIX_WINEPREFIX:-$root/build-windows/wine} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$root/cmake/wine-run.sh" --wine "$(command -v wine)" --dlls "$root" --prefix "$WINEPREFIX" cmd /c exit 0 ||
  { echo "FAIL: wine could not make its prefix in $WINEPREFIX"; exit 1; }
work=$(mktemp -d)
xvfb_pid=""
trap 'end_run "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# Wine's programs want a display even when they show nothing. Wine keeps
# the display its first program found for as long as any runs in the
# prefix: each step waits for the last one's to end.
start_xvfb "$work" 1280x1024x24 || fail "Xvfb did not start"
settled() { wineserver -w 2>/dev/null || true; }
step() { echo "-- $*"; }

drive=$WINEPREFIX/drive_c
installed=$drive/Program\ Files/Quovix
shortcut=$drive/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Quovix.lnk
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quovix'
programs_entry() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v v="$1" '$1 == v { $1 = $2 = ""; sub(/^ +/, ""); print }'; }
# What the C: drive holds, but for wine's and the programs' passing files.
drive_files() { (cd "$drive" && find . \( -path './users/*/Temp' -o -path './windows/temp' \) -prune -o -print | sort); }

# A run that stopped half-way leaves its install: taken away first.
[ -d "$installed" ] && { wine "C:\\Program Files\\Quovix\\uninstall.exe" /S "_?=C:\\Program Files\\Quovix"; rm -rf "$installed"; }
settled
drive_files >"$work/before"

step "a silent install: the game in Program Files, a Start menu entry, a programs entry"
wine "$setup" /S || fail "the installer ended with status $?"
settled
for f in quovix.exe SDL.dll SDL2.dll SDL_image.dll SDL_mixer.dll SDL_ttf.dll README.txt uninstall.exe \
         medias/digifaw.ttf licenses/quovix.txt; do
  [ -f "$installed/$f" ] || fail "the install has no $f"
done
[ -f "$shortcut" ] || fail "no Start menu entry"
[ "$(programs_entry DisplayName)" = Quovix ] || fail "no programs entry named Quovix"
[ "$(programs_entry UninstallString)" = '"C:\Program Files\Quovix\uninstall.exe"' ] ||
  fail "the programs entry's uninstaller is '$(programs_entry UninstallString)'"

step "the installed game starts, shows its menu as pictured and closes with status 0"
bash "$root/tests/windows/wine_walk.sh" "$installed" "$root" menu-only >"$work/walk.log" 2>&1 ||
  { cat "$work/walk.log"; fail "the installed game's walk"; }
settled

step "a silent uninstall: no file, no Start menu entry, no programs entry left"
# The uninstaller runs from a copy of itself, which it starts and leaves:
# its work is done when the folder is gone.
wine "C:\\Program Files\\Quovix\\uninstall.exe" /S || fail "the uninstaller ended with status $?"
for _ in $(seq 300); do [ -e "$installed" ] || break; sleep 0.1; done
[ -e "$installed" ] && fail "left behind: $(cd "$installed" && find . | head)"
[ -e "$shortcut" ] && fail "the Start menu entry is left"
[ -z "$(programs_entry DisplayName)" ] || fail "the programs entry is left"
settled
drive_files >"$work/after"
diff "$work/before" "$work/after" >"$work/changes" || { cat "$work/changes"; fail "the C: drive is not as it was"; }
echo "PASS: installed, played and removed without a trace"
