#!/usr/bin/env bash
# Builds the port for ARM Linux handhelds that run PortMaster, in the shape
# a port is submitted to the manager's repository, dist/ports/quovix/:
#   port.json        the manager's metadata, with the C library the port
#                    needs, as measured here
#   README.md        the port's page: thanks, controls, how it is built
#                    (port/README.md with the measured figures)
#   screenshot.png   a match, 640x480 (docs/match-future.png, doubled)
#   gameinfo.xml     the game's entry for the firmware's game list
#   Quovix.sh        the launcher (port/Quovix.sh)
#   quovix/          what the device runs: the mapper's key map
#                    (port/quovix.gptk), the game for each processor
#                    (quovix.aarch64, quovix.armhf) and the SDL 1.2
#                    libraries the devices lack (libs.aarch64/, libs.armhf/),
#                    built for the oldest C library a firmware may have
#                    (scripts/build_port.sh); licenses/ with a
#                    LICENSE.<component>.txt for each part and, in source/,
#                    the source of the one GPL work among the libraries;
#                    medias/, the files the game reads
# and from it the install zip, dist/quovix.zip, as the manager's release
# script packs it: Quovix.sh and quovix/, with port.json, gameinfo.xml, the
# screenshot and the README (as quovix.md) inside quovix/.
# QUOVIX_PORT_SCREENSHOT names another 320x240 PNG of a match.
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"
cd -- "$project_root"
root=$project_root
dist=$root/dist
port=$dist/ports/quovix
game_dir=$port/quovix

screenshot=${QUOVIX_PORT_SCREENSHOT:-$root/docs/match-future.png}
if [ ! -f "$screenshot" ]; then
  echo "make_port: no screenshot: $screenshot is missing (name a PNG of a match in QUOVIX_PORT_SCREENSHOT)" >&2
  exit 1
fi

# Host tools for packing and for checking the pack (scripts/test_port.sh);
# Debian's Python, which has PIL.
scripts/install_missing.sh zip unzip python3 python3-pil binutils
python=/usr/bin/python3

archs=(aarch64 armhf)
scripts/build_port.sh "${archs[@]}"

rm -rf "$dist/ports" "$dist/port" "$dist/quovix-port.zip"
mkdir -p "$game_dir/licenses"
install -m 644 port/Quovix.sh "$port/Quovix.sh"
cp port/quovix.gptk "$game_dir/"
"$python" - "$screenshot" "$port/screenshot.png" <<'PY'
import sys
from PIL import Image
shot = Image.open(sys.argv[1])
if shot.size != (320, 240):
    sys.exit("make_port: the screenshot %s is %dx%d, not the game's 320x240" % ((sys.argv[1],) + shot.size))
shot.convert("RGB").resize((640, 480), Image.NEAREST).save(sys.argv[2], optimize=True)
PY
copy_game_media "$game_dir"
for arch in "${archs[@]}"; do
  cp "build-port/$arch/quovix" "$game_dir/quovix.$arch"
  mkdir -p "$game_dir/libs.$arch"
  cp "build-port/$arch/lib/"* "$game_dir/libs.$arch/"
done
# The libraries' licences are the same for both processors.
cp build-port/aarch64/licenses/* "$game_dir/licenses/"
cp -r build-port/source "$game_dir/licenses/source"
cp LICENSE "$game_dir/licenses/LICENSE.quovix.txt"
cp medias/CREDITS.md "$game_dir/licenses/LICENSE.quovix-media.txt"
cp medias/digifaw-LICENSE.txt "$game_dir/licenses/LICENSE.digifaw.txt"
{
  echo "gptokeyb, the gamepad-to-keyboard mapper this port runs through PortMaster's"
  echo "\$GPTOKEYB (it is PortMaster's, not shipped here), is free software under the GNU"
  echo "General Public License, version 2 or (at your option) any later version:"
  echo
  cat /usr/share/common-licenses/GPL-2
} >"$game_dir/licenses/LICENSE.gptokeyb.txt"

# The C library and C++ runtime the port needs: the highest versions any of
# its programs and libraries asks for.
floor=$(scripts/elf_floor.sh "$game_dir" GLIBC_)
declare -A arch_floor
for arch in "${archs[@]}"; do
  arch_floor[$arch]=$( (scripts/elf_floor.sh -l "$game_dir" GLIBC_ | grep -E "^(quovix\.$arch|libs\.$arch/)" |
    awk '{print $2}') | sort -u -V | tail -n 1)
done
cxx_floor=$(scripts/elf_floor.sh "$game_dir" GLIBCXX_)
libraries=$(cd "$game_dir/libs.aarch64" && ls | sed 's/.*/`&`/' | paste -sd, - | sed 's/,/, /g')
zig_version=$(sed -n 's/^zig_version=//p' scripts/build_port.sh)
sed -e "s/@GLIBC_FLOOR_AARCH64@/${arch_floor[aarch64]#GLIBC_}/g" \
    -e "s/@GLIBC_FLOOR_ARMHF@/${arch_floor[armhf]#GLIBC_}/g" \
    -e "s/@ZIG_VERSION@/$zig_version/g" -e "s/@LIBRARIES@/$libraries/g" port/README.md >"$port/README.md"
if grep -q '@[A-Z_0-9]*@' "$port/README.md"; then
  echo "make_port: port/README.md names a figure this script does not fill in: $(grep -o '@[A-Z_0-9]*@' "$port/README.md" | head -n 1)" >&2
  exit 1
fi

"$python" - "$port" "${floor#GLIBC_}" <<'PY'
import json, sys
from xml.sax.saxutils import escape
port_dir, floor = sys.argv[1], sys.argv[2]
desc = ("A two-racket, one-ball game: against the computer, two players on one device, "
        "one player steering both rackets, or a clock that plays itself and keeps the time.")
port = {
    "version": 4,
    "name": "quovix.zip",
    "items": ["Quovix.sh", "quovix/"],
    "items_opt": [],
    "attr": {
        "title": "Quovix",
        "porter": ["Quovix developers"],
        "desc": desc,
        "desc_md": None,
        "inst": "Ready to run.",
        "inst_md": None,
        "genres": ["arcade", "sports"],
        "image": None,
        "rtr": True,
        "exp": False,
        "runtime": [],
        "store": [],
        "availability": "full",
        "reqs": [],
        "arch": ["aarch64", "armhf"],
        "min_glibc": floor,
    },
}
with open(port_dir + "/port.json", "w") as f:
    json.dump(port, f, indent=4)
    f.write("\n")
with open(port_dir + "/gameinfo.xml", "w") as f:
    f.write('<?xml version="1.0" encoding="utf-8"?>\n<gameList>\n  <game>\n'
            "    <path>./Quovix.sh</path>\n    <name>Quovix</name>\n"
            f"    <desc>{escape(desc)}</desc>\n"
            "    <developer>Quovix developers</developer>\n    <publisher>Quovix developers</publisher>\n"
            "    <genre>Sports</genre>\n    <image>./quovix/screenshot.png</image>\n"
            "  </game>\n</gameList>\n")
PY

# The install zip, packed as the manager's release script packs a port:
# the files beside the launcher go into the port's folder (the README as
# quovix.md), entries sorted, deflated at level 9.
"$python" - "$dist/ports" quovix "$dist/quovix.zip" <<'PY'
import os, sys, zipfile
ports, name, zip_name = sys.argv[1:]
top = os.path.join(ports, name)
into_dir = {"port.json": "port.json", "gameinfo.xml": "gameinfo.xml", "screenshot.png": "screenshot.png",
            "README.md": name + ".md"}
entries = []
for folder, dirs, files in os.walk(top):
    for f in files:
        path = os.path.join(folder, f)
        rel = os.path.relpath(path, top)
        if "/" not in rel and f in into_dir:
            rel = name + "/" + into_dir[f]
        entries.append((rel, path))
entries.sort(key=lambda e: e[0].lower())
with zipfile.ZipFile(zip_name, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as zf:
    for rel, path in entries:
        zf.write(path, rel)
PY
echo "make_port: $dist/quovix.zip ($(du -h "$dist/quovix.zip" | cut -f1)) from dist/ports/quovix ($(find "$port" -type f | wc -l) files, $(du -sh "$port" | cut -f1)), needs glibc ${floor#GLIBC_} (aarch64 ${arch_floor[aarch64]#GLIBC_}, armhf ${arch_floor[armhf]#GLIBC_}), C++ runtime: ${cxx_floor:-none}"
