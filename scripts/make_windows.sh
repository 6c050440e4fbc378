#!/usr/bin/env bash
# Builds the game for 64-bit Windows with Debian's MinGW-w64 compilers:
#   scripts/make_windows.sh
# into dist/windows/:
#   quovix.exe    the desktop game (a window program: no console of its own),
#                 the C, C++ and threads runtimes linked in
#   SDL2.dll, SDL.dll (sdl12-compat, which opens SDL2.dll),
#   SDL_image.dll (JPEG and BMP only, libjpeg-turbo linked in),
#   SDL_mixer.dll (WAV and MP3 only, libmad linked in),
#   SDL_ttf.dll   (FreeType linked in, without its optional libraries)
#   medias/       what the game reads, with its credits and licences
#   licenses/     the licence of every part
#   README.txt
# and the two downloads made of it: dist/quovix-windows-x86_64.zip and the
# installer dist/quovix-setup.exe (NSIS, windows/quovix.nsi).
# The sources are the port's: Debian's source packages (apt-get source,
# through a private apt state under build-windows/apt with deb-src lines for
# the machine's own archive) and the three upstream tarballs of
# ../shared/sources/, checked against its SHA256SUMS. The libraries are kept
# in QUOVIX_WINDOWS_CACHE (default build-windows/cache) under a key made of
# the sources' checksums, the compiler's version and this script, so a CI
# cache of that folder skips their build until one of those changes.
#
# Environment: QUOVIX_WINDOWS_CACHE as above; QUOVIX_JOBS, parallel jobs
# (default: the cores, at most 8); QUOVIX_SHARED_SOURCES, the tarballs'
# folder (default: shared/sources beside the checkout or one level up);
# QUOVIX_WINDOWS_LIBS_ONLY=1 stops once the libraries are built (for the
# test build, scripts/test_windows.sh).
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"
cd -- "$project_root"
root=$project_root
out=$root/build-windows
jobs=$(quovix_jobs)
[ -n "${QUOVIX_JOBS:-}" ] || [ "$jobs" -le 8 ] || jobs=8
find_shared_sources
cache=${QUOVIX_WINDOWS_CACHE:-$out/cache}
logs=$out/logs
mkdir -p "$logs"
triplet=x86_64-w64-mingw32

logged host-tools scripts/install_missing.sh cmake make pkg-config dpkg-dev patch xz-utils \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nsis zip python3

# --- The sources.
src=$out/sources
debian_sources=(libsdl2 sdl-mixer1.2 libjpeg-turbo freetype libmad)
shared_sources=(sdl12-compat-release-1.2.60.tar.gz SDL_image-release-1.2.12.tar.gz
                SDL_ttf-release-2.0.11.tar.gz)
list_library_sources
compiler_version=$($triplet-gcc-posix -dumpfullversion)
key=$( { cat "$out/source-files"; (cd "$shared" && sha256sum "${shared_sources[@]}"); echo "$compiler_version";
         cat "$root/scripts/make_windows.sh" "$root/web/patches/sdl-mixer-mad-silence.patch"; } |
       sha256sum | cut -c1-16)
home=$cache/libs-$key
prefix=$home/prefix


# --- The libraries.
cc=$triplet-gcc-posix
cmake_lib() { # NAME SOURCE ARGS...: a CMake project built and installed into the prefix
  local name=$1 source=$2
  shift 2
  logged "$name-configure" cmake -S "$source" -B "$work/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
    -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$triplet-g++-posix -DCMAKE_RC_COMPILER=$triplet-windres \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
    -DCMAKE_FIND_ROOT_PATH="/usr/$triplet;$prefix" -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY "$@"
  logged "$name-build" cmake --build "$work/$name" -j "$jobs"
  logged "$name-install" cmake --install "$work/$name"
}

# One DLL from plain C files, its import library beside the others. What
# the static libraries linked in define stays inside it.
dll() { # NAME DIR "SOURCES" CFLAGS... -- LINK...
  local name=$1 dir=$2 sources=$3
  shift 3
  compile_c_files "$name-compile" "$work/$name" "$dir" "$sources" $cc -O2 -w "$@"
  logged "$name-link" $cc -shared -s -static-libgcc -o "$prefix/bin/$name.dll" "${objects[@]}" \
    -Wl,--out-implib,"$prefix/lib/lib$name.dll.a" -Wl,--exclude-libs,ALL "${link_args[@]}"
}

pc_file() { # NAME VERSION LIBS
  cat >"$prefix/lib/pkgconfig/$1.pc" <<PC
Name: $1
Description: $1 for Windows
Version: $2
Cflags: -I$prefix/include -I$prefix/include/SDL
Libs: -L$prefix/lib $3
PC
}

build_libs() {
  work=$out/work
  rm -rf "$home" "$work"
  mkdir -p "$prefix/bin" "$prefix/lib/pkgconfig" "$prefix/include/SDL" "$home/licenses" "$work"

  # SDL2 with what sdl12-compat reaches: video, audio, events, joystick,
  # timers; its own tests and the Vulkan and OpenGL ES loaders left out.
  cmake_lib sdl2 "$src/libsdl2" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF \
    -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_HAPTIC=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DCMAKE_SHARED_LINKER_FLAGS="-s -static-libgcc"
  # sdl12-compat, which finds SDL2.dll beside itself at run time.
  cmake_lib sdl12-compat "$src/sdl12-compat" -DSDL2_INCLUDE_DIR="$prefix/include/SDL2" \
    -DSDL12TESTS=OFF -DSDL12DEVEL=ON -DSTATICDEVEL=OFF -DCMAKE_SHARED_LINKER_FLAGS=-s
  # The game brings its own main (src/windows_main.cpp): not SDLmain's,
  # which would write stdout.txt beside the program and start SDL early.
  pc_file sdl 1.2.60 "-lSDL"

  cmake_lib libjpeg-turbo "$src/libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JPEG8=OFF
  cmake_lib freetype "$src/freetype" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=TRUE \
    -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE

  # libmad: 64-bit integer arithmetic in plain C; a long of 4 bytes, as
  # 64-bit Windows has it.
  local mad=$src/libmad f
  mkdir -p "$work/mad"
  printf '#define HAVE_ASSERT_H 1\n#define HAVE_LIMITS_H 1\n#define HAVE_FCNTL_H 1\n#define OPT_ACCURACY 1\n' \
    >"$work/mad/config.h"
  sed -e 's/^# define FPM_INTEL$/# define FPM_64BIT/' -e "s/^# define SIZEOF_LONG .*/# define SIZEOF_LONG 4/" \
    "$mad/mad.h" >"$prefix/include/mad.h"
  grep -q '^# define FPM_64BIT' "$prefix/include/mad.h" || { echo "make_windows: mad.h: no FPM line" >&2; exit 1; }
  for f in bit decoder fixed frame huffman layer12 layer3 stream synth timer version; do
    echo "$cc -O2 -w -DHAVE_CONFIG_H -DFPM_64BIT -DSIZEOF_INT=4 -DSIZEOF_LONG=4 -DSIZEOF_LONG_LONG=8 -I$work/mad -c $mad/$f.c -o $work/mad/$f.o"
  done >"$work/mad.commands"
  logged libmad-compile xargs -P "$jobs" -I{} sh -c {} <"$work/mad.commands"
  logged libmad-archive $triplet-ar rcs "$prefix/lib/libmad.a" "$work"/mad/*.o

  local sdl_cflags="-I$prefix/include/SDL -I$prefix/include"
  # shellcheck disable=SC2086
  dll SDL_image "$src/SDL_image" "$(cd "$src/SDL_image" && ls IMG*.c)" $sdl_cflags -DLOAD_BMP -DLOAD_JPG \
    -- "$prefix/lib/libjpeg.a" -L"$prefix/lib" -lSDL
  cp "$src/SDL_image/SDL_image.h" "$prefix/include/SDL/"
  # shellcheck disable=SC2086
  dll SDL_mixer "$src/sdl-mixer1.2" \
    "mixer.c music.c effects_internal.c effect_position.c effect_stereoreverse.c load_aiff.c load_voc.c wavestream.c music_mad.c" \
    $sdl_cflags -DWAV_MUSIC -DMP3_MAD_MUSIC -- "$prefix/lib/libmad.a" -L"$prefix/lib" -lSDL
  cp "$src/sdl-mixer1.2/SDL_mixer.h" "$prefix/include/SDL/"
  # shellcheck disable=SC2086
  dll SDL_ttf "$src/SDL_ttf" SDL_ttf.c $sdl_cflags -I"$prefix/include/freetype2" \
    -- "$prefix/lib/libfreetype.a" -L"$prefix/lib" -lSDL
  cp "$src/SDL_ttf/SDL_ttf.h" "$prefix/include/SDL/"
  pc_file SDL_image 1.2.12 "-lSDL_image"
  pc_file SDL_mixer 1.2.12 "-lSDL_mixer"
  pc_file SDL_ttf 2.0.11 "-lSDL_ttf"

  local pair
  for pair in libsdl2:LICENSE.txt sdl12-compat:LICENSE.txt sdl-mixer1.2:COPYING SDL_image:COPYING \
              SDL_ttf:COPYING libjpeg-turbo:LICENSE.md freetype:docs/FTL.TXT libmad:COPYING; do
    cp "$src/${pair%%:*}/${pair#*:}" "$home/licenses/${pair%%:*}.txt"
  done
  cp "$src/libmad/COPYRIGHT" "$home/licenses/libmad-COPYRIGHT.txt"
  rm -rf "$work"
  echo "$key" >"$home/.complete"
}

if [ ! -f "$home/.complete" ]; then
  start=$SECONDS
  fetch_library_sources
  build_libs
  echo "make_windows: libraries built in $((SECONDS - start)) s (cache key $key)"
fi
find "$cache" -mindepth 1 -maxdepth 1 -name 'libs-*' ! -name "libs-$key" -exec rm -rf {} +
ln -sfn "$home/prefix" "$out/prefix"
[ "${QUOVIX_WINDOWS_LIBS_ONLY:-}" != 1 ] || exit 0

# --- The game.
build=$out/game
[ "$(cat "$build/.libs-key" 2>/dev/null)" = "$key" ] || rm -rf "$build"
mkdir -p "$build"
echo "$key" >"$build/.libs-key"
logged game-configure cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/x86_64-w64-mingw32.cmake" -DQUOVIX_WINDOWS_PREFIX="$prefix" \
  -DQUOVIX_TESTS=OFF -DQUOVIX_BENCHMARKS=OFF "-DCMAKE_EXE_LINKER_FLAGS=-s"
logged game-build cmake --build "$build" -j "$jobs" --target quovix

dist=$root/dist/windows
rm -rf "$dist"
mkdir -p "$dist/licenses"
cp "$build/quovix.exe" "$prefix"/bin/{SDL2,SDL,SDL_image,SDL_mixer,SDL_ttf}.dll "$dist/"
copy_game_media "$dist"
cp "$home"/licenses/* "$dist/licenses/"
cp LICENSE "$dist/licenses/quovix.txt"
version=$(sed -n 's/^project(quovix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
controls=$(tools/controls_table.sh README.md text)
awk -v version="$version" -v controls="$controls" \
  '{ gsub(/@VERSION@/, version) } /^@CONTROLS@$/ { print controls; next } { print }' \
  windows/README.txt.in >"$dist/README.txt"
# Windows' own programs read these: its line ends.
sed -i 's/\r*$/\r/' "$dist/README.txt" "$dist"/licenses/*.txt

# Nothing but Windows' own DLLs and the folder's.
scripts/windows_imports.sh "$dist"

zip=$root/dist/quovix-windows-x86_64.zip
rm -f "$zip"
# Unpacked, one folder named for the game.
rm -rf "$root/dist/quovix"
ln -s windows "$root/dist/quovix"
(cd "$root/dist" && zip -q -r -9 "$zip" quovix)
rm "$root/dist/quovix"
# The installer's file lists (each folder made before its files, removed
# after them) and its licence page: every licence in one text.
nsis=$out/installer
rm -rf "$nsis"
mkdir -p "$nsis"
: >"$nsis/install.nsh"
: >"$nsis/uninstall.nsh"
while IFS= read -r d; do
  echo "CreateDirectory \"\$INSTDIR\\${d//\//\\}\"" >>"$nsis/install.nsh"
done < <(cd "$dist" && find . -mindepth 1 -type d -printf '%P\n' | sort)
while IFS= read -r f; do
  echo "File \"/oname=${f//\//\\}\" \"$dist/$f\"" >>"$nsis/install.nsh"
  echo "Delete \"\$INSTDIR\\${f//\//\\}\"" >>"$nsis/uninstall.nsh"
done < <(cd "$dist" && find . -type f -printf '%P\n' | sort)
while IFS= read -r d; do
  echo "RMDir \"\$INSTDIR\\${d//\//\\}\"" >>"$nsis/uninstall.nsh"
done < <(cd "$dist" && find . -mindepth 1 -type d -printf '%P\n' | sort -r)
for f in "$dist"/licenses/*.txt "$dist"/medias/*-LICENSE.txt; do
  printf '==== %s ====\r\n\r\n' "$(basename "$f")"
  cat "$f"
  printf '\r\n'
done >"$nsis/licenses.txt"
logged installer makensis -V2 -DVERSION="$version" -DSOURCE="$dist" -DFILES="$nsis" \
  -DLICENSES="$nsis/licenses.txt" -DOUTFILE="$root/dist/quovix-setup.exe" windows/quovix.nsi
echo "make_windows: $dist, $(( $(stat -c %s "$zip") / 1024 )) KiB zipped," \
  "installer $(( $(stat -c %s "$root/dist/quovix-setup.exe") / 1024 )) KiB"
