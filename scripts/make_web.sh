#!/usr/bin/env bash
# Builds the game for web browsers into dist/web/:
#   index.html   the page (web/index.html)
#   quovix.js    Emscripten's loader and the browser side of SDL2
#   quovix.wasm  the game with SDL2, sdl12-compat, SDL_image 1.2,
#                SDL_mixer 1.2, SDL_ttf 2.0, libjpeg-turbo, libpng, zlib,
#                FreeType and libmad, all linked in
#   quovix.data  medias/, as the game reads it from ./medias/
#   licenses/    the licence of every library in the build and of the medias
#   manifest.webmanifest, icons/, service-worker.js
#                what makes the page installable and playable offline
# with Debian's emscripten. The game is configured by CMake with Emscripten's
# toolchain (emcmake cmake) as the browser's variant of the build
# (cmake/web.cmake; src/web.cpp is its platform), into build-web/game/.
# The libraries are built once into a cache folder and kept there:
#   build-web/sources/  the sources: Debian's source packages and the three
#                       upstream tarballs of ../shared/sources/, fetched and
#                       checked as the port's and the Windows build's are
#                       (scripts/lib.sh)
#   build-web/sysroot/  the static libraries and their headers, rebuilt only
#                       when their recipe below or web/patches/ change
# QUOVIX_WEB_CACHE names another cache folder.
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"
cd -- "$project_root"
root=$project_root
cache=${QUOVIX_WEB_CACHE:-$root/build-web}
sources=$cache/sources
sysroot=$cache/sysroot
page=$root/dist/web
jobs=$(quovix_jobs)
[ -n "${QUOVIX_JOBS:-}" ] || [ "$jobs" -le 8 ] || jobs=8
logs=$cache/logs
mkdir -p "$logs"

# Compiles each FILE into OBJDIR, $jobs at once, the objects listed in
# `compiled`; fails when any compile fails (an object left from an earlier
# build is removed first, so it cannot stand in for one that failed).
compiled=()
compile_each() { # OBJDIR COMMAND... -- FILE...
  local objdir=$1 command=() f o
  shift
  while [ "$1" != -- ]; do command+=("$1"); shift; done
  shift
  mkdir -p "$objdir"
  rm -f "$objdir/.failed"
  compiled=()
  for f in "$@"; do
    o=$objdir/$(basename "${f%.*}").o
    rm -f "$o"
    { "${command[@]}" -c "$f" -o "$o" || : >"$objdir/.failed"; } &
    compiled+=("$o")
    [ "$(jobs -r | wc -l)" -lt "$jobs" ] || wait -n || true
  done
  wait
  [ ! -e "$objdir/.failed" ] || { echo "make_web: a compile into $objdir failed" >&2; return 1; }
}

scripts/install_missing.sh emscripten cmake make dpkg-dev xz-utils bzip2 gzip python3

# Debian's emscripten runs on the system's node, which does not look in
# Debian's own folder of node modules (acorn) by itself.
export NODE_PATH=/usr/share/nodejs
# Their own warnings are theirs to mend.
CFLAGS_LIBS="-O2 -w"

# --- the sources -----------------------------------------------------------
# Fetched once: Debian's source packages (the libraries' own, and SDL2's,
# SDL_mixer 1.2's, zlib's and libpng's) and the upstream tarballs the
# archive lacks.
out=$cache
src=$sources
find_shared_sources
debian_sources=(libsdl2 sdl-mixer1.2 libjpeg-turbo freetype zlib libpng1.6 libmad)
shared_sources=(sdl12-compat-release-1.2.60.tar.gz SDL_image-release-1.2.12.tar.gz
                SDL_ttf-release-2.0.11.tar.gz)
if [ ! -f "$sources/.fetched" ]; then
  list_library_sources
  fetch_library_sources
  touch "$sources/.fetched"
fi

# --- the libraries ---------------------------------------------------------
# The recipe: how the libraries are built, from which sources.
recipe=$( { declare -f compile_each build_libraries; cat "$cache/source-files" web/patches/*; } |
         sha256sum | cut -d' ' -f1)
build_libraries() {
  local work=$cache/work inc=$sysroot/include lib=$sysroot/lib
  rm -rf "$work" "$sysroot"
  mkdir -p "$work" "$inc/SDL" "$inc/SDL2" "$lib"
  # SDL2 and libmad stay as fetched: they are built out of tree or by hand.
  # The others are patched, so they are built from copies.
  local cc=(emcc $CFLAGS_LIBS)
  compile_into() { # compile_into ARCHIVE FLAGS... -- FILE...
    local archive=$1
    shift
    compile_each "$work/obj/$archive" "${cc[@]}" "$@"
    emar rcs "$lib/$archive" "${compiled[@]}"
  }

  # SDL2, with what the game reaches through sdl12-compat: video (the
  # software renderer on a 2D canvas), audio, events, keyboard, joystick,
  # timers. Built from its sources with its own configuration for Emscripten
  # (its CMake checks take minutes there), less WebGL. Its functions are
  # renamed SDL_*_REAL (the names its own dynamic API would give them) so that
  # sdl12-compat's SDL 1.2 functions of the same names can sit beside them in
  # one program.
  local sdl2=$work/sdl2
  cp -r "$sources/libsdl2" "$sdl2"
  patch -s -d "$sdl2" -p1 <web/patches/sdl2-thread-real-names.patch
  cp -r "$sdl2/include" "$work/sdl2-include"
  grep '^#define SDL_' "$sdl2/src/dynapi/SDL_dynapi_overrides.h" >"$work/sdl2-real-names.h"
  cat >"$work/sdl2-include/SDL_config.h" <<'CONFIG'
#include "SDL_config_emscripten.h"
#undef SDL_VIDEO_RENDER_OGL_ES2
#undef SDL_VIDEO_OPENGL_ES2
#undef SDL_VIDEO_OPENGL_EGL
#undef SDL_AUDIO_DRIVER_DISK
CONFIG
  local dir sdl2_sources=()
  for dir in . atomic audio cpuinfo events file haptic joystick libm locale misc power render sensor \
             stdlib thread timer video audio/dummy audio/emscripten haptic/dummy joystick/emscripten \
             locale/emscripten misc/emscripten power/emscripten render/software sensor/dummy \
             thread/generic timer/unix video/emscripten video/yuv2rgb loadso/dlopen filesystem/emscripten; do
    sdl2_sources+=("$sdl2/src/$dir"/*.c)
  done
  compile_into libSDL2.a -include "$work/sdl2-real-names.h" -DSDL_FUNCTIONS_RENAMED_REAL -I"$work/sdl2-include" \
    -- "${sdl2_sources[@]}"
  cp "$work"/sdl2-include/*.h "$inc/SDL2/"

  # sdl12-compat, finding SDL2's functions in a table instead of a library.
  cp -r "$sources/sdl12-compat" "$work/sdl12-compat"
  patch -s -d "$work/sdl12-compat" -p1 <web/patches/sdl12-compat-static-sdl2.patch
  compile_into libSDL.a -DSDL12COMPAT_STATIC_SDL2 -I"$inc/SDL2" -- "$work/sdl12-compat/src/SDL12_compat.c"
  cp "$work"/sdl12-compat/include/SDL/*.h "$inc/SDL/"

  compile_into libz.a -- $(cd "$sources/zlib" && ls "$PWD"/{adler32,compress,crc32,deflate,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c)
  cp "$sources"/zlib/{zlib.h,zconf.h} "$inc/"

  cp "$sources/libpng1.6/scripts/pnglibconf.h.prebuilt" "$inc/pnglibconf.h"
  compile_into libpng.a -I"$inc" -DPNG_ARM_NEON_OPT=0 -- \
    $(cd "$sources/libpng1.6" && ls "$PWD"/png{,error,get,mem,pread,read,rio,rtran,rutil,set,trans,wio,write,wtran,wutil}.c)
  cp "$sources"/libpng1.6/{png.h,pngconf.h} "$inc/"

  # libjpeg-turbo without its CMake, whose checks come out wrong under
  # Emscripten (a size_t of 9 bytes): its two configuration headers as its
  # CMake writes them for a 32-bit target without SIMD.
  local jpeg=$sources/libjpeg-turbo jpeg_version
  jpeg_version=$(sed -n 's/^set(VERSION \([0-9.]*\)).*/\1/p' "$jpeg/CMakeLists.txt")
  mkdir -p "$work/jpeg"
  cat >"$work/jpeg/jconfig.h" <<CONFIG
#define JPEG_LIB_VERSION 62
#define LIBJPEG_TURBO_VERSION $jpeg_version
#define LIBJPEG_TURBO_VERSION_NUMBER $(echo "$jpeg_version" | awk -F. '{ printf "%d%03d%03d", $1, $2, $3 }')
#define C_ARITH_CODING_SUPPORTED 1
#define D_ARITH_CODING_SUPPORTED 1
#define MEM_SRCDST_SUPPORTED 1
#define BITS_IN_JSAMPLE 8
CONFIG
  cat >"$work/jpeg/jconfigint.h" <<CONFIG
#define BUILD "quovix-web"
#undef inline
#define INLINE __inline__ __attribute__((always_inline))
#define THREAD_LOCAL
#define PACKAGE_NAME "libjpeg-turbo"
#define VERSION "$jpeg_version"
#define SIZEOF_SIZE_T 4
#define HAVE_BUILTIN_CTZL
#define FALLTHROUGH __attribute__((fallthrough));
CONFIG
  sed 's/@COPYRIGHT_YEAR@/2023/g' "$jpeg/jversion.h.in" >"$work/jpeg/jversion.h"
  local jpeg_sources
  jpeg_sources=$(sed -n '/^set(JPEG_SOURCES/,/)/p' "$jpeg/CMakeLists.txt" | tr -d '()' | sed 's/^setJPEG_SOURCES//')
  compile_into libjpeg.a -I"$work/jpeg" -I"$jpeg" -- \
    $(for f in $jpeg_sources jaricom.c jcarith.c jdarith.c jsimd_none.c; do echo "$jpeg/$f"; done)
  cp "$work"/jpeg/jconfig.h "$jpeg"/{jpeglib.h,jmorecfg.h,jerror.h} "$inc/"

  logged freetype-configure emcmake cmake -S "$sources/freetype" -B "$work/freetype" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$CFLAGS_LIBS" -DCMAKE_INSTALL_PREFIX="$sysroot" -DCMAKE_INSTALL_LIBDIR=lib \
    -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$lib/libz.a" -DZLIB_INCLUDE_DIR="$inc" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  logged freetype-build cmake --build "$work/freetype" -j "$jobs"
  logged freetype-install cmake --install "$work/freetype"

  # libmad in portable fixed point, without its configure.
  compile_into libmad.a -DFPM_DEFAULT -DHAVE_ASSERT_H -DNDEBUG -DSIZEOF_INT=4 -DSIZEOF_LONG=4 -DSIZEOF_LONG_LONG=8 -- \
    $(cd "$sources/libmad" && ls "$PWD"/{bit,decoder,fixed,frame,huffman,layer12,layer3,stream,synth,timer,version}.c)
  cp "$sources/libmad/mad.h" "$inc/"

  local sdl12=(-I"$inc/SDL" -I"$inc")
  cp -r "$sources/sdl-mixer1.2" "$work/sdl-mixer" # mended as fetched
  compile_into libSDL_mixer.a "${sdl12[@]}" -DWAV_MUSIC -DMP3_MAD_MUSIC -- \
    "$work"/sdl-mixer/{mixer,music,effects_internal,effect_position,effect_stereoreverse,load_aiff,load_voc,wavestream,music_mad}.c
  cp "$work/sdl-mixer/SDL_mixer.h" "$inc/SDL/"

  # Every format file, the others compiled as the stubs they become.
  compile_into libSDL_image.a "${sdl12[@]}" -DLOAD_JPG -DLOAD_PNG -DLOAD_BMP -- \
    "$sources"/SDL_image/IMG*.c
  cp "$sources/SDL_image/SDL_image.h" "$inc/SDL/"

  compile_into libSDL_ttf.a "${sdl12[@]}" -I"$inc/freetype2" -- "$sources/SDL_ttf/SDL_ttf.c"
  cp "$sources/SDL_ttf/SDL_ttf.h" "$inc/SDL/"

  # The licence of each library, for the page's licences folder.
  mkdir -p "$sysroot/licenses"
  local pair
  for pair in libsdl2:LICENSE.txt sdl12-compat:LICENSE.txt sdl-mixer1.2:COPYING SDL_image:COPYING \
              SDL_ttf:COPYING zlib:debian/copyright libpng1.6:LICENSE libjpeg-turbo:LICENSE.md \
              freetype:docs/FTL.TXT libmad:COPYING; do
    cp "$sources/${pair%%:*}/${pair#*:}" "$sysroot/licenses/${pair%%:*}.txt"
  done
  rm -rf "$work"
  echo "$recipe" >"$sysroot/.recipe"
}
if [ "$(cat "$sysroot/.recipe" 2>/dev/null)" != "$recipe" ]; then
  start=$SECONDS
  build_libraries
  echo "make_web: libraries built in $((SECONDS - start)) s into $sysroot"
fi

# --- the game --------------------------------------------------------------
# The browser's variant of the CMake build, optimised as the libraries are.
game=$cache/game
logged game-configure emcmake cmake -S "$root" -B "$game" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE=-O2 -DQUOVIX_TESTS=OFF -DQUOVIX_BENCHMARKS=OFF -DQUOVIX_WEB_SYSROOT="$sysroot"
logged game-build cmake --build "$game" -j "$jobs"
rm -rf "$page"
mkdir -p "$page/licenses"
cp "$game"/quovix.{js,wasm,data} "$page/"
# The page, its key table made from the README's controls table (as --help
# and the manual are).
controls=$(bash tools/controls_table.sh README.md html)
awk -v rows="$controls" '$0 == "<!-- controls -->" { print rows; next } { print }' web/index.html >"$page/index.html"
grep -q '<kbd>' "$page/index.html" || { echo "make_web: no key table in the page" >&2; exit 1; }
cp web/manifest.webmanifest "$page/"
mkdir -p "$page/icons"
for size in 48 128 256; do
  cp "data/icons/hicolor/${size}x${size}/apps/quovix.png" "$page/icons/quovix-$size.png"
done
cp "$sysroot"/licenses/* "$page/licenses/"
cp LICENSE "$page/licenses/quovix.txt"
cp medias/CREDITS.md medias/*-LICENSE.txt "$page/licenses/"
{
  echo '<!doctype html><meta charset="utf-8"><title>Quovix: licences</title><h1>Licences</h1><ul>'
  for f in "$page"/licenses/*; do
    echo "<li><a href=\"$(basename "$f")\">$(basename "$f")</a></li>"
  done
  echo '</ul>'
} >"$page/licenses/index.html"

# The service worker keeps every file of the page for the next visit, in a
# cache named after a hash of them all: a new build replaces the cache.
kept=$(cd "$page" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
build=$(cd "$page" && cat $kept | sha256sum | cut -c1-16)
list=$( (echo "./"; echo "$kept") | awk '{ printf "%s\"%s\"", (NR > 1 ? ", " : ""), $0 } END { print "" }')
sed -e "s|@BUILD@|$build|" -e "s|@FILES@|[$list]|" web/service-worker.js >"$page/service-worker.js"

total=0 gz=0
for f in "$page"/index.html "$page"/quovix.{js,wasm,data} "$page"/manifest.webmanifest "$page"/service-worker.js \
         "$page"/icons/*; do
  total=$((total + $(stat -c %s "$f")))
  gz=$((gz + $(gzip -9 -c "$f" | wc -c)))
done
echo "make_web: $page: $((total / 1024)) KiB, $((gz / 1024)) KiB gzipped (the page, its service worker and icons)"
