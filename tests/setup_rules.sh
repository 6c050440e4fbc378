#!/usr/bin/env bash
# The scripts' rules, run on a copy of the project against stand-ins for id,
# sudo, stat, setpriv, dpkg-query, apt-get, the dpkg tools, lintian, sleep,
# cmake, ctest and nproc placed alone on PATH: what the set-up
# (scripts/setup.sh), the package build (scripts/package_deb.sh) and the one
# way to call apt (scripts/install_missing.sh) install and how (as root,
# through sudo, or not at all with the one command to paste as root); that
# they wait for another apt's locks; how the set-up configures and builds,
# and as whom; what test.sh and play.sh run; that each script finds its own
# folder when started through a symlink, from a path that starts with "-"
# or with CDPATH set; that the package takes the tracked files alone; that
# no temporary file is left, even when apt is interrupted. The copy lies in
# a folder whose name holds a space, "|", "&" and '"'.
#   setup_rules.sh PROJECT_ROOT
set -uo pipefail
shopt -u patsub_replacement 2>/dev/null # an "&" in a path stays an "&"
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The copy: the project's files as a git checkout of its own, with two
# files that git does not track.
parent="$work/my games |&\""
tree="$parent/quovix"
mkdir -p "$tree"
git -C "$root" ls-files -z --cached --others --exclude-standard |
  (cd "$root" && tar --null -T - -cf -) | tar -xf - -C "$tree"
git -C "$tree" init -q && git -C "$tree" add -A
mkdir -p "$tree/medias/.cache"
echo "my notes" >"$tree/medias/my-notes.txt"
echo "scratch" >"$tree/medias/.cache/tmp"

mkdir -p "$work/bin" "$work/sudo"
for tool in bash env dirname readlink grep sed sort cat mktemp rm mkdir cp tar find git paste awk \
            head tail ls cmp realpath ln basename chmod; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
fake() { # NAME BODY
  printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$1"; chmod +x "$1"
}
fake "$work/bin/id" 'case $1 in -un) [ "$FAKE_UID" -eq 0 ] && echo root || echo alice ;; *) echo "$FAKE_UID" ;; esac'
fake "$work/bin/nproc" 'echo 4'
# The checkout belongs to FAKE_OWNER (default: whoever runs), a build
# folder to FAKE_BUILD_OWNER (default: the checkout's owner).
fake "$work/bin/stat" 'path=${!#}; owner=${FAKE_OWNER:-$FAKE_UID}
case $path in */build) owner=${FAKE_BUILD_OWNER:-$owner} ;; esac
case $2 in %U) [ "$owner" -eq 0 ] && echo root || echo alice ;; *) echo "$owner" ;; esac'
fake "$work/bin/setpriv" 'echo "setpriv $*" >>"$FAKE_LOG"
while [ "$1" != -- ]; do case $1 in --reuid=*) export FAKE_UID=${1#--reuid=} ;; esac; shift; done
shift; exec "$@"'
fake "$work/bin/dpkg-query" 'for p in $FAKE_INSTALLED; do [ "$p" = "${!#}" ] && { echo "install ok installed"; exit 0; }; done; exit 1'
# A build leaves a program where there is none yet.
fake "$work/bin/cmake" 'echo "cmake $*" >>"$FAKE_LOG"
[ "$1" = --build ] && [ ! -e "$2/quovix" ] && mkdir -p "$2" && : >"$2/quovix" && chmod +x "$2/quovix"
exit 0'
for triplet in arm-linux-gnueabi aarch64-linux-gnu arm-linux-gnueabihf; do
  fake "$work/bin/$triplet-readelf" 'echo "  Machine:                           ARM"'
done
fake "$work/bin/zip" 'echo "zip $*" >>"$FAKE_LOG"; find "${!#}" -type f | sed "s|^|zip: |" >>"$FAKE_LOG"'
# Packages for a private apt state: each download is a file named after it.
fake "$work/bin/dpkg-deb" 'case $1 in
  -x) mkdir -p "$3/usr/lib" ;;
  -c) echo "-rw-r--r-- root/root 0 2026-01-01 00:00 ./usr/lib/$(basename "$2" .deb)" ;;
  -f) basename "$2" .deb ;;
esac'
# ctest, as the real one does, finds no test and passes unless told that
# this is an error.
fake "$work/bin/ctest" 'echo "ctest $*" >>"$FAKE_LOG"; echo "No tests were found!!!"
case " $* " in *" --no-tests=error "*) exit 8 ;; esac'
fake "$work/bin/sleep" 'echo "sleep $*" >>"$FAKE_LOG"'
fake "$work/bin/dpkg-checkbuilddeps" 'echo "dpkg-checkbuilddeps" >>"$FAKE_LOG"; [ -f debian/control ] && exit "${FAKE_BUILDDEPS:-0}"'
fake "$work/bin/dh" 'exit 0'
fake "$work/bin/dpkg-parsechangelog" 'echo 1.0.0'
fake "$work/bin/dpkg-architecture" 'echo amd64'
fake "$work/bin/dpkg-buildpackage" 'echo "dpkg-buildpackage $*" >>"$FAKE_LOG"
find . -type f | sed "s|^|source: |" >>"$FAKE_LOG"; : >../quovix_1.0.0_amd64.deb'
fake "$work/bin/lintian" 'echo "lintian $*" >>"$FAKE_LOG"'
# Another apt holds dpkg's lock: only an apt-get told to wait for it gets
# through. It also holds the package lists' lock for the first
# FAKE_LISTS_LOCKED calls, which apt does not wait for. With
# FAKE_INTERRUPT the script that called it is stopped (SIGTERM).
fake "$work/bin/apt-get" 'echo "apt-get $*" >>"$FAKE_LOG"
[ -n "${FAKE_INTERRUPT:-}" ] && kill -TERM "$PPID"
archives=""
for word in "$@"; do case $word in Dir::Cache::archives=*) archives=${word#*=} ;; esac; done
[ -n "$archives" ] || [ -z "${APT_CONFIG:-}" ] ||
  archives=$(sed -n "s/^Dir::Cache::archives \"\(.*\)\";\$/\1/p" "$APT_CONFIG")
if [ -n "${APT_CONFIG:-}" ]; then # a private state: nothing locked
  case " $* " in *" --download-only "*)
    for word in "$@"; do case $word in -* | install | *=*) ;; *) : >"$archives/$word.deb" ;; esac; done ;;
  esac
  exit 0
fi
calls=$(grep -c "^apt-get" "$FAKE_LOG")
if [ "$calls" -le "${FAKE_LISTS_LOCKED:-0}" ]; then
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 7 (apt-get)" >&2; exit 100
fi
[ -n "${FAKE_NO_LOCK:-}" ] && exit 0
case " $* " in *" -o DPkg::Lock::Timeout="[1-9]*) exit 0;; esac
echo "E: Could not get lock /var/lib/dpkg/lock-frontend" >&2; exit 100'
fake "$work/sudo/sudo" 'echo "sudo $*" >>"$FAKE_LOG"; exec "$@"'

# A decoy checkout under CDPATH, of the same name, whose set-up only says
# that it ran.
mkdir -p "$work/decoy/quovix/scripts"
fake "$work/decoy/quovix/scripts/setup.sh" 'echo "decoy set-up" >>"$FAKE_LOG"'

game="build-essential cmake pkg-config libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev libx11-dev"
all="$game libgtest-dev libbenchmark-dev"
apt="apt-get -o DPkg::Lock::Timeout=600"
sudo_apt="sudo env DEBIAN_FRONTEND=noninteractive $apt"
install="$apt install -y --no-install-recommends"
configure="cmake -S . -B @B@ -DCMAKE_BUILD_TYPE=RelWithDebInfo"
build="cmake --build @B@ -j 4"
owner="setpriv --reuid=1000 --regid=1000 --clear-groups --"
deb_tools="dpkg-dev debhelper lintian"
build_dep="$apt build-dep -y --no-install-recommends @T@"
ctest="ctest --test-dir @B@ --output-on-failure --no-tests=error -j 4"

missing_gtest="${all/libgtest-dev/} libsdl1.2-dev"
arch_apt="apt-get -q -o Dir::State=@T@/build-aarch64/apt -o Dir::State::Lists=@T@/build-aarch64/apt/lists -o Dir::State::status=@T@/build-aarch64"
sysroot_packages="libc6-dev libstdc++-12-dev libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev libgtest-dev"
port_packages="libsdl1.2-compat libsdl1.2-compat-shim libsdl-image1.2 libsdl-mixer1.2 libsdl-ttf2.0-0"
# name | how it is started | script and arguments | uid | sudo | installed | environment | status |
#   lines the calls must include (;) | text no call may hold (;) | what standard error must hold
# How: "" is `bash TREE/SCRIPT`; "link" through a symlink to it; "dash"
# through a folder named "-q" that links to the checkout; "cdpath" as
# `bash quovix/SCRIPT` from the checkout's parent with CDPATH naming the
# decoy's parent. @T@ is the checkout, @B@ the build folder.
cases=(
"all present||scripts/setup.sh|0|no|$all libsdl1.2-dev||0|$configure -DQUOVIX_TESTS=ON -DQUOVIX_BENCHMARKS=ON;$build|apt-get|"
"root installs what is missing||scripts/setup.sh|0|no|$missing_gtest||0|$apt update;$install libgtest-dev;$build|sudo|"
"a user with sudo||scripts/setup.sh|1000|yes|$missing_gtest||0|$sudo_apt update;sudo env DEBIAN_FRONTEND=noninteractive $install libgtest-dev;$build||"
"a user without sudo||scripts/setup.sh|1000|no|$missing_gtest||1||apt-get;cmake|as root, run: apt-get update && apt-get install -y --no-install-recommends libgtest-dev"
"neither SDL 1.2: the one on SDL2||scripts/setup.sh|0|no|$all||0|$install libsdl1.2-compat-dev;$build|libsdl1.2-dev |"
"SDL 1.2 on SDL2 is enough||scripts/setup.sh|0|no|$all libsdl1.2-compat-dev||0|$build|apt-get|"
"the game alone needs no test library||scripts/setup.sh --game|0|no|$game libsdl1.2-dev||0|$configure -DQUOVIX_TESTS=OFF -DQUOVIX_BENCHMARKS=OFF;$build --target quovix|apt-get|"
"the game alone in a configured folder||scripts/setup.sh --game|0|no|$game libsdl1.2-dev||0|$configure;$build --target quovix|QUOVIX_TESTS|"
"further packages asked for||scripts/setup.sh valgrind xvfb|0|no|$all libsdl1.2-dev||0|$install valgrind xvfb;$build||"
"the lists' lock, held for a while||scripts/setup.sh|0|no|$missing_gtest|FAKE_LISTS_LOCKED=2|0|$apt update;sleep 10;$install libgtest-dev;$build||trying again"
"the lists' lock, never let go||scripts/setup.sh|0|no|$missing_gtest|FAKE_LISTS_LOCKED=99 QUOVIX_APT_WAIT=0|1|$apt update|install;cmake|Could not get lock"
"apt stopped halfway leaves no temporary file||scripts/setup.sh|0|no|$missing_gtest|FAKE_INTERRUPT=1|143|$apt update|cmake|"
"root in a user's checkout: installs as root, builds as the user||scripts/setup.sh|0|no|$missing_gtest|FAKE_OWNER=1000|0|$apt update;$install libgtest-dev;$owner $configure -DQUOVIX_TESTS=ON -DQUOVIX_BENCHMARKS=ON;$owner $build|-- env|"
"a build folder root left behind is named, with the command||scripts/setup.sh --game|1000|yes|$game libsdl1.2-dev|FAKE_BUILD_OWNER=0|1||cmake|build belongs to root (an earlier run as root?); give it back with: sudo chown -R alice: @B@"
"root's own checkout: no change of user||scripts/setup.sh|0|no|$all libsdl1.2-dev||0|$build|setpriv|"
"package: root, all present||scripts/package_deb.sh|0|no|$deb_tools||0|dpkg-checkbuilddeps;dpkg-buildpackage -b -us -uc;lintian --fail-on error --info dist/quovix_1.0.0_amd64.deb|apt-get|"
"package: root installs the tools and the build dependencies||scripts/package_deb.sh|0|no||FAKE_BUILDDEPS=1|0|$apt update;$install $deb_tools;$build_dep;dpkg-buildpackage -b -us -uc|sudo|"
"package: a user with sudo||scripts/package_deb.sh|1000|yes|dpkg-dev|FAKE_BUILDDEPS=1|0|$sudo_apt update;sudo env DEBIAN_FRONTEND=noninteractive $install debhelper lintian;sudo env DEBIAN_FRONTEND=noninteractive $build_dep;dpkg-buildpackage -b -us -uc||"
"package: a user without sudo||scripts/package_deb.sh|1000|no|dpkg-dev|FAKE_BUILDDEPS=1|1||apt-get;dpkg-buildpackage|as root, run: apt-get update && apt-get install -y --no-install-recommends debhelper lintian && apt-get build-dep -y --no-install-recommends @Q@"
"package: a user without sudo, nothing missing||scripts/package_deb.sh|1000|no|$deb_tools||0|dpkg-buildpackage -b -us -uc|apt-get|"
"package: root in a user's checkout builds as the user||scripts/package_deb.sh|0|no|$deb_tools|FAKE_OWNER=1000|0|$owner bash -- @T@/scripts/package_deb.sh;dpkg-buildpackage -b -us -uc|apt-get|"
"package: the tracked files alone||scripts/package_deb.sh|0|no|$deb_tools||0|source: ./debian/control;source: ./medias/ball.bmp;source: ./scripts/lib.sh|my-notes.txt;.cache;source: ./.git/|"
"the SDL switch to the classic library||scripts/install_missing.sh --sdl classic|0|no|libsdl1.2-compat-dev||0|$apt update;$install libsdl1.2-dev libsdl1.2-compat-dev- libsdl1.2-compat-shim- libsdl1.2-compat-||"
"the SDL switch, already classic||scripts/install_missing.sh --sdl classic|0|no|libsdl1.2-dev||0||apt-get|"
"the SDL switch to SDL 1.2 on SDL2||scripts/install_missing.sh --sdl compat|1000|yes|libsdl1.2-dev||0|$sudo_apt update;sudo env DEBIAN_FRONTEND=noninteractive $install libsdl1.2-compat-dev||"
"a purge, without sudo: the command||scripts/install_missing.sh --purge quovix gone|1000|no|quovix||1||apt-get|as root, run: apt-get purge -y quovix"
"a purge, as root||scripts/install_missing.sh --purge quovix gone|0|no|quovix||0|$apt purge -y quovix|update;gone|"
"test.sh tests QUOVIX_BUILD_DIR, and finding no test fails||test.sh|0|no|$all libsdl1.2-dev valgrind xvfb xdotool x11-apps x11-utils imagemagick evilwm desktop-file-utils appstream man-db||8|$configure -DQUOVIX_TESTS=ON -DQUOVIX_BENCHMARKS=ON;$ctest|ctest --test-dir build |"
"play.sh starts the game it built||play.sh|0|no|$all libsdl1.2-dev||0|$build --target quovix;the game @B@/quovix in @T@||"
"play.sh through a symlink|link|play.sh|0|no|$all libsdl1.2-dev||0|$build --target quovix;the game @B@/quovix in @T@||"
"play.sh from a path that starts with -|dash|play.sh|0|no|$all libsdl1.2-dev||0|$build --target quovix;the game @B@/quovix in @T@||"
"play.sh with CDPATH set|cdpath|play.sh|0|no|$all libsdl1.2-dev||0|$build --target quovix;the game @B@/quovix in @T@|decoy|"
"test.sh with CDPATH set|cdpath|test.sh|0|no|$all libsdl1.2-dev valgrind xvfb xdotool x11-apps x11-utils imagemagick evilwm desktop-file-utils appstream man-db||8|$ctest|decoy|"
"the set-up through a symlink|link|scripts/setup.sh --game|0|no|$all libsdl1.2-dev||0|$build --target quovix||"
"cross_build in a checkout whose path holds a bar, an ampersand and a quote||scripts/cross_build.sh aarch64 port|0|no|g++-aarch64-linux-gnu qemu-user cmake make pkg-config||0|$arch_apt/apt/status -o Dir::Cache=@T@/build-aarch64/apt/cache -o Dir::Cache::archives=@T@/build-aarch64/apt/archives install -y --download-only $sysroot_packages;$arch_apt/port-apt/status -o Dir::Cache=@T@/build-aarch64/port-apt/cache -o Dir::Cache::archives=@T@/build-aarch64/port-apt/archives install -y --download-only $port_packages;cmake -S @T@ -B @T@/build-aarch64/port -DCMAKE_TOOLCHAIN_FILE=@T@/cmake/aarch64-linux-gnu.cmake -DQUOVIX_ARM_SYSROOT=@T@/build-aarch64/sysroot -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOVIX_IGNORE_JOYSTICK=ON -DQUOVIX_TESTS=OFF -DQUOVIX_BENCHMARKS=OFF -DCMAKE_EXE_LINKER_FLAGS=-static-libstdc++ -static-libgcc||"
"the GP2X layout holds the media the game reads, with their credits||scripts/make_gpe.sh|0|no|zip g++-arm-linux-gnueabi qemu-user cmake make pkg-config||0|zip: quovix/quovix.gpe;zip: quovix/medias/ball.bmp;zip: quovix/medias/digifaw.ttf;zip: quovix/medias/CREDITS.md;zip: quovix/medias/digifaw-LICENSE.txt|my-notes.txt;.cache|"
)

quoted_tree=$(printf '%q' "$tree")
failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name how script uid sudo installed environment status_wanted wanted unwanted errors_wanted <<<"$entry"
  case_dir=$(mktemp -d -p "$work")
  log="$case_dir/calls"; : >"$log"
  build_dir="$case_dir/build"; mkdir -p "$build_dir" "$case_dir/tmp"
  fake "$build_dir/quovix" 'echo "the game $0 in $PWD" >>"$FAKE_LOG"'
  [ "$name" = "the game alone in a configured folder" ] && : >"$build_dir/CMakeCache.txt"
  path="$work/bin"; [ "$sudo" = yes ] && path="$work/bin:$work/sudo"
  read -ra words <<<"$script"
  cdpath=""
  start=("$work/bin/bash" "$tree/${words[0]}")
  where=$work
  case $how in
    link) ln -s "$tree/${words[0]}" "$case_dir/linked"; start=("$case_dir/linked") ;;
    dash) ln -s "$tree" "$case_dir/-q"; where=$case_dir; start=("$work/bin/bash" -- "-q/${words[0]}") ;;
    cdpath) where=$parent; cdpath="$work/decoy"; start=("$work/bin/bash" "quovix/${words[0]}") ;;
  esac
  # shellcheck disable=SC2086 # the environment is a list of words
  (cd "$where" && env $environment PATH="$path" CDPATH="$cdpath" TMPDIR="$case_dir/tmp" FAKE_UID=$uid \
    FAKE_INSTALLED="$installed" FAKE_LOG="$log" QUOVIX_BUILD_DIR="$build_dir" \
    QUOVIX_CMAKE_ARGS="" QUOVIX_JOBS="" \
    "${start[@]}" "${words[@]:1}" >"$case_dir/out" 2>"$case_dir/err")
  status=$?
  expand() { local text=${1//@B@/$build_dir}; text=${text//@Q@/$quoted_tree}; printf '%s' "${text//@T@/$tree}"; }
  problems=()
  [ "$status" -eq "$status_wanted" ] || problems+=("exit status $status, expected $status_wanted")
  IFS=';' read -ra lines <<<"$wanted"
  for line in "${lines[@]}"; do
    grep -qxF -- "$(expand "$line")" "$log" || problems+=("no call: $(expand "$line")")
  done
  IFS=';' read -ra texts <<<"$unwanted"
  for text in "${texts[@]}"; do
    grep -qF -- "$text" "$log" && problems+=("a call holds \"$text\"")
  done
  if [ -n "$errors_wanted" ]; then
    grep -qF -- "$(expand "$errors_wanted")" "$case_dir/err" ||
      problems+=("standard error does not hold: $(expand "$errors_wanted")")
  fi
  leftovers=$(ls -A "$case_dir/tmp")
  [ -z "$leftovers" ] || problems+=("temporary files left: $leftovers")
  if [ "$uid" -ne 0 ] && [ "$sudo" = no ] && grep -q "as root, run: " "$case_dir/err"; then
    # One line: the exact command to run as root. Pasted into a root shell,
    # it makes the calls it reads as, each path one word.
    [ "$(grep -c . "$case_dir/err")" -eq 1 ] || problems+=("$(grep -c . "$case_dir/err") lines on standard error, expected 1")
    : >"$case_dir/pasted"
    (cd "$work" && PATH="$work/bin" FAKE_UID=0 FAKE_NO_LOCK=1 FAKE_LOG="$case_dir/pasted" \
      "$work/bin/bash" -c "$(sed -n 's/.*as root, run: //p' "$case_dir/err")")
    raw=${errors_wanted#*as root, run: }
    raw=${raw//@Q@/$tree}
    printf '%s\n' "${raw// && /$'\n'}" >"$case_dir/asked"
    cmp -s "$case_dir/asked" "$case_dir/pasted" ||
      problems+=("pasted as root, the command calls: $(paste -sd';' "$case_dir/pasted")")
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok: $name"
  else
    failures=$((failures + 1))
    echo "FAIL: $name"
    printf '   %s\n' "${problems[@]}"
    echo "   calls:"; sed 's/^/     /' "$log"
    echo "   standard error:"; sed 's/^/     /' "$case_dir/err"
  fi
done

# The install (and so the package) takes from medias/ the files the game
# opens and nothing else that lies there; the credits and licences go with
# the documentation.
plain="$work/plain"
mkdir -p "$plain"
(cd "$tree" && tar --exclude='./build*' --exclude=./dist -cf - .) | tar -xf - -C "$plain"
if cmake -S "$plain" -B "$plain/build" -DQUOVIX_TESTS=OFF -DQUOVIX_BENCHMARKS=OFF >"$work/media.log" 2>&1 &&
   cmake --install "$plain/build" --component media --prefix "$work/stage" >>"$work/media.log" 2>&1; then
  (. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/../scripts/lib.sh" && project_root=$plain &&
    game_media | grep -vx -e CREDITS.md -e '.*-LICENSE.txt') >"$work/media.wanted"
  (cd "$work/stage/share/games/quovix/medias" 2>/dev/null && find . -type f -printf '%P\n' | sort) >"$work/media.installed"
  if [ -s "$work/media.wanted" ] && cmp -s "$work/media.wanted" "$work/media.installed"; then
    echo "ok: the install takes the media the game reads, and no stray file"
  else
    failures=$((failures + 1)); echo "FAIL: the installed media are not the ones the game reads:"
    diff "$work/media.wanted" "$work/media.installed" | sed 's/^/   /'
  fi
else
  failures=$((failures + 1)); echo "FAIL: configuring or installing the media:"; tail -20 "$work/media.log"
fi

# Every script finds its folder through scripts/lib.sh's readlink -f, never
# by a bare `cd "$(dirname "$0")"` that CDPATH, a symlink or a leading "-"
# lead astray. (The port's launcher, port/Quovix.sh, is run by the
# handheld's own shell and minds its own folder.)
while IFS= read -r script; do
  if grep -qE '^[^#]*cd "\$\(dirname "\$0"\)' "$root/$script"; then
    failures=$((failures + 1)); echo "FAIL: $script changes to \$(dirname \"\$0\")"
  fi
done < <(cd "$root" && { git ls-files '*.sh' .ci/run 2>/dev/null || find . -name '*.sh'; } | grep -v '^port/Quovix.sh$')
[ "$failures" -eq 0 ] || { echo "$failures failures (${#cases[@]} cases, then the scripts' headers)"; exit 1; }
echo "PASS: ${#cases[@]} cases"
