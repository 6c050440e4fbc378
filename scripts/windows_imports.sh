#!/usr/bin/env bash
# Checks that the programs and DLLs of a Windows folder load on a Windows 10
# or later as it comes: each imports only DLLs that Windows itself ships
# (the list below) and the folder's own.
#   scripts/windows_imports.sh FOLDER
set -euo pipefail
folder=$1
# Windows' own DLLs the SDL libraries and the game may use, in lower case.
system_dlls="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
imm32.dll version.dll winmm.dll setupapi.dll cfgmgr32.dll msvcrt.dll"
own=$(for f in "$folder"/*.dll; do [ -f "$f" ] && basename "$f"; done | tr '[:upper:]' '[:lower:]')
bad=0
for file in "$folder"/*.exe "$folder"/*.dll; do
  [ -f "$file" ] || continue
  for dll in $(x86_64-w64-mingw32-objdump -p "$file" | awk '$1 == "DLL" && $2 == "Name:" { print tolower($3) }'); do
    if ! grep -qx -- "$dll" <<<"$(tr ' ' '\n' <<<"$system_dlls" | grep . ; echo "$own")"; then
      echo "windows_imports: $(basename "$file") imports $dll, neither Windows' own nor in $folder" >&2
      bad=1
    fi
  done
done
exit $bad
