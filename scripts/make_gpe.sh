#!/usr/bin/env bash
# Builds the game for the GP2X and leaves it as the SD card wants it,
# dist/quovix-gp2x.zip:
#   quovix/quovix.gpe      the game (QUOVIX_HANDHELD=ON), started by the menu
#   quovix/medias/         beside it: the game reads ./medias/ (the files it
#                          opens, with their credits and licences)
#   quovix/README.txt      how it was built
# With a GP2X toolchain (GCC 7 or later, with the handheld's SDL 1.2,
# SDL_image, SDL_mixer and SDL_ttf in its sysroot), given through the
# toolchain file's variables:
#   QUOVIX_ARM_TOOLCHAIN_PREFIX=/opt/gp2x/bin/arm-linux- \
#   QUOVIX_ARM_SYSROOT=/opt/gp2x/sysroot \
#   QUOVIX_ARM_FLAGS="-march=armv4t -mtune=arm920t" scripts/make_gpe.sh
# it builds in build-gp2x/ (QUOVIX_ARM_CMAKE_ARGS adds CMake arguments, e.g.
# "-DCMAKE_EXE_LINKER_FLAGS=-static"). Without QUOVIX_ARM_TOOLCHAIN_PREFIX it
# takes Debian's armel build (scripts/cross_build.sh armel handheld) to make
# the same layout for checking: that binary is for ARMv5TE and glibc 2.36 and
# does not run on a GP2X.
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"
cd -- "$project_root"
root=$project_root
scripts/install_missing.sh zip
dist=$root/dist
stage=$dist/gp2x
if [ -n "${QUOVIX_ARM_TOOLCHAIN_PREFIX:-}" ]; then
  : "${QUOVIX_ARM_SYSROOT:?make_gpe: QUOVIX_ARM_SYSROOT must name the sysroot of the GP2X toolchain}"
  out=$root/build-gp2x
  mkdir -p "$out/logs"
  # shellcheck disable=SC2086
  if ! cmake -S "$root" -B "$out/handheld" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/arm-linux-gnueabi.cmake" \
         -DQUOVIX_ARM_TOOLCHAIN_PREFIX="$QUOVIX_ARM_TOOLCHAIN_PREFIX" \
         -DQUOVIX_ARM_SYSROOT="$QUOVIX_ARM_SYSROOT" -DQUOVIX_ARM_FLAGS="${QUOVIX_ARM_FLAGS:-}" \
         -DCMAKE_BUILD_TYPE=Release -DQUOVIX_HANDHELD=ON -DQUOVIX_TESTS=OFF -DQUOVIX_BENCHMARKS=OFF \
         ${QUOVIX_ARM_CMAKE_ARGS:-} >"$out/logs/configure.log" 2>&1 ||
     ! cmake --build "$out/handheld" -j "${QUOVIX_ARM_JOBS:-$(quovix_jobs)}" >"$out/logs/build.log" 2>&1; then
    echo "make_gpe: the GP2X build failed; see $out/logs/" >&2
    exit 1
  fi
  game=$out/handheld/quovix
  readelf=${QUOVIX_ARM_TOOLCHAIN_PREFIX}readelf
  built_with="the toolchain $QUOVIX_ARM_TOOLCHAIN_PREFIX (flags: ${QUOVIX_ARM_FLAGS:-none}), sysroot $QUOVIX_ARM_SYSROOT"
  runs_on_gp2x=1
else
  scripts/cross_build.sh armel handheld >/dev/null
  game=$root/build-armel/handheld/quovix
  arch_row armel
  readelf=$triplet-readelf
  built_with="Debian's armel toolchain (ARMv5TE, glibc 2.36), for checking the layout"
  runs_on_gp2x=0
fi

rm -rf "$stage"
mkdir -p "$stage/quovix"
cp "$game" "$stage/quovix/quovix.gpe"
copy_game_media "$stage/quovix"
{
  echo "Quovix for the GP2X"
  echo
  echo "Copy the quovix folder to the SD card and start quovix.gpe from the menu."
  echo "Built with $built_with."
  if [ $runs_on_gp2x -eq 0 ]; then
    echo
    echo "THIS BUILD DOES NOT RUN ON A GP2X: it was made with Debian's armel toolchain"
    echo "to check the layout. Build with the GP2X's own toolchain (see the README)."
  fi
} >"$stage/quovix/README.txt"
machine=$("$readelf" -h "$stage/quovix/quovix.gpe" | sed -n 's/^ *Machine: *//p')
if [ "$machine" != ARM ]; then
  echo "make_gpe: quovix.gpe is for $machine, not ARM" >&2
  exit 1
fi
rm -f "$dist/quovix-gp2x.zip"
(cd "$stage" && zip -q -r -X "$dist/quovix-gp2x.zip" quovix)
echo "make_gpe: $dist/quovix-gp2x.zip (quovix.gpe for $machine, built with $built_with)"
[ $runs_on_gp2x -eq 1 ] || echo "make_gpe: this quovix.gpe does not run on a GP2X: it is for checking the layout"
