#!/usr/bin/env bash
# Builds the port folder for today's ARM Linux handhelds that run SDL 1.2
# games through sdl12-compat on SDL2 (64-bit ARM and 32-bit hard-float ARM),
# and leaves it zipped as dist/quovix-port.zip:
#   Quovix.sh               the launcher (port/Quovix.sh)
#   quovix/port.json        name, description, version, the files it installs
#   quovix/quovix.gptk      the gamepad-to-keyboard mapper's key map
#   quovix/README.md        port/README.md, with the C library it needs
#   quovix/screenshot.png   the game's main menu
#   quovix/quovix.aarch64   the desktop game for each processor
#   quovix/quovix.armhf     (scripts/cross_build.sh ARCH port)
#   quovix/libs.aarch64/    the SDL 1.2 libraries and what they need that
#   quovix/libs.armhf/      the devices lack, from Debian
#   quovix/licenses/        the Debian copyright file of each library shipped
#   quovix/medias/          the game's pictures, sounds and font, with credits
# The screenshot is docs/menu.png, or the file QUOVIX_PORT_SCREENSHOT names.
# The unpacked folder is left in dist/port/.
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"
cd -- "$project_root"
root=$project_root
dist=$root/dist
stage=$dist/port
game_dir=$stage/quovix

screenshot=${QUOVIX_PORT_SCREENSHOT:-$root/docs/menu.png}
if [ ! -f "$screenshot" ]; then
  echo "make_port: no screenshot: $screenshot is missing (the port shows the game's main menu;" >&2
  echo "make_port: make docs/menu.png, or name a PNG in QUOVIX_PORT_SCREENSHOT)" >&2
  exit 1
fi

# Host tools for packing and for checking the pack (scripts/test_port.sh).
scripts/install_missing.sh zip unzip python3 binutils

archs=(aarch64 armhf)
declare -A triplet=([aarch64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf)
for arch in "${archs[@]}"; do
  scripts/cross_build.sh "$arch" port
done

rm -rf "$stage"
mkdir -p "$game_dir/licenses"
cp port/Quovix.sh "$stage/"
cp port/quovix.gptk "$game_dir/"
cp "$screenshot" "$game_dir/screenshot.png"
copy_game_media "$game_dir"

# The libraries every such device has: the C library's own, the C++ runtime
# and GCC's support library, the device's SDL2 (which sdl12-compat runs on)
# and what SDL2 itself reaches the screen and the sound through, and zlib.
# Everything else the SDL 1.2 libraries need is shipped.
device_has=" libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 libresolv.so.2 "
device_has+="ld-linux-aarch64.so.1 ld-linux-armhf.so.3 libSDL2-2.0.so.0 libasound.so.2 "
device_has+="libdrm.so.2 libgbm.so.1 libz.so.1 libstdc++.so.6 libgcc_s.so.1 "
needed() { # needed ARCH FILE: the sonames FILE asks for
  "${triplet[$1]}-readelf" -d "$2" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
}
licensed=" "
ship_libraries() { # ship_libraries ARCH
  local arch=$1 libs=$root/build-$1/port-libs todo seen=" " name file package
  local into=$game_dir/libs.$arch
  mkdir -p "$into"
  todo=(libSDL-1.2.so.0 libSDL_image-1.2.so.0 libSDL_mixer-1.2.so.0 libSDL_ttf-2.0.so.0)
  while [ ${#todo[@]} -gt 0 ]; do
    name=${todo[0]}
    todo=("${todo[@]:1}")
    case "$seen$device_has" in *" $name "*) continue ;; esac
    seen="$seen$name "
    file=$(find "$libs/usr/lib" "$libs/lib" -name "$name" 2>/dev/null | head -n 1)
    if [ -z "$file" ]; then
      echo "make_port: $arch: $name is needed but not in build-$arch/port-libs" >&2
      exit 1
    fi
    cp -L "$file" "$into/$name"
    # shellcheck disable=SC2207
    todo+=($(needed "$arch" "$file"))
    # The package the file came from, by the lists cross_build.sh kept.
    package=$(grep -lFx "./$(realpath --relative-to="$libs" "$file")" "$libs"/.packages/*.list | head -n 1)
    package=$(basename "${package%.list}")
    echo "$arch $name $package" >>"$stage/.shipped"
    case $licensed in *" $package "*) continue ;; esac
    licensed="$licensed$package "
    cp "$libs/usr/share/doc/$package/copyright" "$game_dir/licenses/$package.copyright"
  done
}
: >"$stage/.shipped"
for arch in "${archs[@]}"; do
  cp "build-$arch/port/quovix" "$game_dir/quovix.$arch"
  "${triplet[$arch]}-strip" "$game_dir/quovix.$arch"
  ship_libraries "$arch"
done

# The C library the port needs: the highest GLIBC_ symbol version any of its
# programs and libraries asks for.
versions_of() { # versions_of PREFIX FILE: the PREFIX versions FILE's dynamic symbols ask for
  objdump -T "$2" | { grep -o "$1[0-9][0-9.]*" || true; } | sort -u -V
}
glibc_of() { versions_of GLIBC_ "$1"; }
floor=$( (for f in "$game_dir"/quovix.{aarch64,armhf} "$game_dir"/libs.*/*; do glibc_of "$f"; done) | sort -u -V | tail -n 1)
floor_libs=$(for f in "$game_dir"/libs.*/*; do
  if [ "$(glibc_of "$f" | tail -n 1)" = "$floor" ]; then basename "$f"; fi
done | sort -u | wc -l)
# What that rules in and out, by the C library of the system a firmware is
# built on.
bases=("ArkOS (Ubuntu 19.10)|2.30" "firmwares on Ubuntu 20.04 or Debian 11|2.31"
       "firmwares on Ubuntu 22.04|2.35" "firmwares on Debian 12|2.36"
       "firmwares on Ubuntu 24.04|2.39")
firmwares="| system base | its glibc | for this port |"$'\n'"|---|---|---|"
for base in "${bases[@]}"; do
  verdict="new enough"
  [ "$(printf '%s\n' "${base#*|}" "${floor#GLIBC_}" | sort -V | head -n 1)" = "${floor#GLIBC_}" ] ||
    verdict="**too old**"
  firmwares="$firmwares"$'\n'"| ${base%|*} | ${base#*|} | $verdict |"
done
game_floor=$( (for f in "$game_dir"/quovix.{aarch64,armhf}; do glibc_of "$f"; done) | sort -u -V | tail -n 1)
# The C++ runtime the shipped C++ libraries ask of the device's.
cxx_floor=$( (for f in "$game_dir"/libs.*/*; do versions_of GLIBCXX_ "$f"; done) |
  sort -u -V | tail -n 1)
{
  sed -e "s/@GLIBC_FLOOR@/${floor#GLIBC_}/g" -e "s/@GAME_GLIBC_FLOOR@/${game_floor#GLIBC_}/g" \
      -e "s/@GLIBCXX_FLOOR@/${cxx_floor#GLIBCXX_}/g" -e "s/@GLIBC_FLOOR_LIBS@/$floor_libs/" port/README.md |
    awk -v table="$firmwares" '$0 == "@GLIBC_FIRMWARES@" { print table; next } { print }'
  echo
  echo "## The libraries shipped"
  echo
  echo "| library | from the Debian package | needs glibc | \`libs.aarch64\` | \`libs.armhf\` |"
  echo "|---|---|---|---|---|"
  while read -r arch name package; do
    echo "$arch $name $package $(glibc_of "$game_dir/libs.$arch/$name" | tail -n 1)"
  done <"$stage/.shipped" |
    awk 'function rank(v, p) { split(substr(v, 7), p, "."); return p[1] * 1000 + p[2] }
         { where[$2] = where[$2] " " $1; from[$2] = $3
           if (!($2 in glibc) || rank($4) > rank(glibc[$2])) glibc[$2] = $4 }
         END { for (n in from) printf "| `%s` | %s | %s | %s | %s |\n", n, from[n],
               substr(glibc[n], 7), (where[n] ~ /aarch64/ ? "yes" : "no"),
               (where[n] ~ /armhf/ ? "yes" : "no") }' | sort
} >"$game_dir/README.md"
rm "$stage/.shipped"

version=$(git describe --tags --always --dirty 2>/dev/null || date -u +%Y%m%d)
(
  cd "$stage"
  files=$(find Quovix.sh quovix -type f | sort | sed 's/.*/"&"/' | paste -sd, - | sed 's/,/,\n    /g')
  cat >"$game_dir/port.json" <<JSON
{
  "version": 3,
  "name": "quovix.zip",
  "items": ["Quovix.sh", "quovix"],
  "items_opt": [],
  "attr": {
    "title": "Quovix",
    "desc": "A two-racket, one-ball game: against the computer, two players on one device, one player steering both rackets, or a clock that plays itself and keeps the time.",
    "version": "$version",
    "inst": "Ready to run: copy Quovix.sh and the quovix folder to the ports folder.",
    "genres": ["arcade", "sports"],
    "image": {"screenshot": "screenshot.png"},
    "rtr": true,
    "exp": false,
    "runtime": null,
    "reqs": [],
    "arch": ["aarch64", "armhf"],
    "glibc": "${floor#GLIBC_}",
    "files": [
    $files,
    "quovix/port.json"]
  }
}
JSON
  rm -f "$dist/quovix-port.zip"
  zip -q -r -X "$dist/quovix-port.zip" Quovix.sh quovix
)
echo "make_port: $dist/quovix-port.zip ($(du -h "$dist/quovix-port.zip" | cut -f1)), needs glibc ${floor#GLIBC_} or later"
