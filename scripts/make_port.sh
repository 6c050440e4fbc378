#!/usr/bin/env bash
# Builds the port folder for ARM Linux handhelds that run PortMaster, and
# leaves it zipped as dist/quovix-port.zip (unpacked in dist/port/):
#   Quovix.sh                the launcher (port/Quovix.sh)
#   quovix/port.json         the manager's metadata (its schema 4), with the
#                            C library the port needs, as measured here
#   quovix/gameinfo.xml      the game's entry for the firmware's game list
#   quovix/README.md         port/README.md, with the measured C library
#   quovix/screenshot.png    a match, 960x720 (docs/match-future@3x.png)
#   quovix/quovix.gptk       the mapper's key map (port/quovix.gptk)
#   quovix/quovix.aarch64    the game for each processor, and the SDL 1.2
#   quovix/quovix.armhf      libraries it needs that the devices lack,
#   quovix/libs.aarch64/     built for the oldest C library a firmware may
#   quovix/libs.armhf/       have (scripts/build_port.sh)
#   quovix/licenses/         the game's licence, the media's and the font's,
#                            the mapper's and each shipped library's
#   quovix/medias/           the game's pictures, sounds and font (the files
#                            the game reads), with their credits and licence
# QUOVIX_PORT_SCREENSHOT names another PNG of at least 640x480.
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"
cd -- "$project_root"
root=$project_root
dist=$root/dist
stage=$dist/port
game_dir=$stage/quovix

screenshot=${QUOVIX_PORT_SCREENSHOT:-$root/docs/match-future@3x.png}
if [ ! -f "$screenshot" ]; then
  echo "make_port: no screenshot: $screenshot is missing (name a PNG of a match in QUOVIX_PORT_SCREENSHOT)" >&2
  exit 1
fi

# Host tools for packing and for checking the pack (scripts/test_port.sh).
scripts/install_missing.sh zip unzip python3 binutils

archs=(aarch64 armhf)
scripts/build_port.sh "${archs[@]}"

rm -rf "$stage"
mkdir -p "$game_dir/licenses"
cp port/Quovix.sh "$stage/"
cp port/quovix.gptk "$game_dir/"
cp "$screenshot" "$game_dir/screenshot.png"
copy_game_media "$game_dir"
for arch in "${archs[@]}"; do
  cp "build-port/$arch/quovix" "$game_dir/quovix.$arch"
  mkdir -p "$game_dir/libs.$arch"
  cp "build-port/$arch/lib/"* "$game_dir/libs.$arch/"
done
# The libraries' licences are the same for both processors.
cp build-port/aarch64/licenses/* "$game_dir/licenses/"
cp LICENSE "$game_dir/licenses/Quovix-LICENSE.txt"
cp medias/CREDITS.md "$game_dir/licenses/medias-CREDITS.md"
cp medias/digifaw-LICENSE.txt "$game_dir/licenses/"
{
  echo "gptokeyb, the gamepad-to-keyboard mapper this port runs through PortMaster's"
  echo "\$GPTOKEYB (it is PortMaster's, not shipped here), is free software under the GNU"
  echo "General Public License, version 2 or (at your option) any later version:"
  echo
  cat /usr/share/common-licenses/GPL-2
} >"$game_dir/licenses/gptokeyb.txt"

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
sed -e "s/@GLIBC_FLOOR@/${floor#GLIBC_}/g" -e "s/@GLIBC_FLOOR_AARCH64@/${arch_floor[aarch64]#GLIBC_}/g" \
    -e "s/@GLIBC_FLOOR_ARMHF@/${arch_floor[armhf]#GLIBC_}/g" \
    -e "s/@GLIBCXX_FLOOR@/${cxx_floor:-none}/g" -e "s/@LIBRARIES@/$libraries/g" port/README.md \
  >"$game_dir/README.md"

python3 - "$game_dir" "${floor#GLIBC_}" <<'PY'
import json, sys
from xml.sax.saxutils import escape
game_dir, floor = sys.argv[1], sys.argv[2]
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
        "image": {"screenshot": "screenshot.png"},
        "rtr": True,
        "exp": False,
        "runtime": None,
        "reqs": [],
        "arch": ["aarch64", "armhf"],
        "min_glibc": floor,
    },
}
with open(game_dir + "/port.json", "w") as f:
    json.dump(port, f, indent=2)
    f.write("\n")
with open(game_dir + "/gameinfo.xml", "w") as f:
    f.write('<?xml version="1.0" encoding="utf-8"?>\n<gameList>\n  <game>\n'
            "    <path>./Quovix.sh</path>\n    <name>Quovix</name>\n"
            f"    <desc>{escape(desc)}</desc>\n"
            "    <developer>Quovix developers</developer>\n    <publisher>Quovix developers</publisher>\n"
            "    <genre>Sports</genre>\n    <image>./quovix/screenshot.png</image>\n"
            "  </game>\n</gameList>\n")
PY

(
  cd "$stage"
  rm -f "$dist/quovix-port.zip"
  zip -q -r -X "$dist/quovix-port.zip" Quovix.sh quovix
)
echo "make_port: $dist/quovix-port.zip ($(du -h "$dist/quovix-port.zip" | cut -f1), $(cd "$stage" && find . -type f | wc -l) files, $(du -sh "$stage" | cut -f1) unpacked), needs glibc ${floor#GLIBC_} (aarch64 ${arch_floor[aarch64]#GLIBC_}, armhf ${arch_floor[armhf]#GLIBC_}), C++ runtime: ${cxx_floor:-none}"
