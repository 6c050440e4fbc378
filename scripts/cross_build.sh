#!/usr/bin/env bash
# Builds Quovix for 32-bit ARM Linux (Debian's armel: ARMv5TE, soft float,
# EABI) on a Debian machine, from nothing:
#   1. installs the cross compiler and qemu-user, if missing (sudo when not
#      root), after checking that the install removes no package;
#   2. fills an armel sysroot, build-arm/sysroot, with Debian's armel SDL 1.2,
#      SDL_image, SDL_mixer, SDL_ttf and GoogleTest packages and everything
#      they need. The packages are fetched with a private apt state under
#      build-arm/apt and unpacked with dpkg -x: the machine's own package
#      set, its dpkg architectures and its apt lists are left as they were;
#   3. configures and builds build-arm/handheld (the game, QUOVIX_HANDHELD=ON)
#      and build-arm/tests (the test suite, run by scripts/test_arm.sh).
# Each step is skipped when already done; run again after any change.
# Logs go to build-arm/logs/ and are shown only when a step fails.
#
# Environment: QUOVIX_ARM_CMAKE_ARGS, extra arguments for both configures.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-arm
apt_dir=$out/apt
sysroot=$out/sysroot
logs=$out/logs
mkdir -p "$logs"

step() { # step NAME COMMAND...: runs the command with its output in a log
  local name=$1
  shift
  if ! "$@" >"$logs/$name.log" 2>&1; then
    echo "cross_build: $name failed; the end of $logs/$name.log:" >&2
    tail -n 40 "$logs/$name.log" >&2
    exit 1
  fi
}

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# 1. Host tools.
host_packages=(g++-arm-linux-gnueabi qemu-user cmake make pkg-config)
missing=()
for p in "${host_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  step host-update "${as_root[@]}" apt-get update
  plan=$(apt-get install -s --no-install-recommends "${missing[@]}")
  if grep -q '^Remv' <<<"$plan"; then
    echo "cross_build: installing ${missing[*]} would remove packages; refusing:" >&2
    grep '^Remv' <<<"$plan" >&2
    exit 1
  fi
  step host-install env DEBIAN_FRONTEND=noninteractive \
    "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# 2. The armel sysroot. The private apt state reads the machine's own
# package sources, but keeps its lists, its (empty) installed set and its
# downloads under build-arm/apt, for armel alone.
target_packages=(libc6-dev libstdc++-12-dev
                 libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev
                 libgtest-dev)
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/cache"
[ -f "$apt_dir/status" ] || : >"$apt_dir/status"
cat >"$apt_dir/apt.conf" <<EOF
APT::Architecture "armel";
APT::Architectures { "armel"; };
APT::Install-Recommends "false";
APT::Sandbox::User "root";
Dir::State "$apt_dir";
Dir::State::Lists "$apt_dir/lists";
Dir::State::status "$apt_dir/status";
Dir::Cache "$apt_dir/cache";
Dir::Cache::archives "$apt_dir/archives";
EOF
[ "$(id -u)" -eq 0 ] || sed -i '/Sandbox/d' "$apt_dir/apt.conf"
arm_apt() { APT_CONFIG=$apt_dir/apt.conf apt-get -q "$@"; }

wanted="${target_packages[*]}"
if [ ! -f "$sysroot/.complete" ] || [ "$(cat "$sysroot/.complete")" != "$wanted" ]; then
  step arm-update arm_apt update
  step arm-download arm_apt install -y --download-only "${target_packages[@]}"
  rm -rf "$sysroot"
  mkdir -p "$sysroot"
  unpack() {
    local deb
    for deb in "$apt_dir"/archives/*.deb; do
      dpkg-deb -x "$deb" "$sysroot"
    done
  }
  step arm-unpack unpack
  # Links that point at absolute paths would lead out of the sysroot: make
  # them relative to where they stand.
  relink() {
    local link target
    while IFS= read -r -d '' link; do
      target=$(readlink "$link")
      case $target in
        /*) ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$target")" "$link" ;;
      esac
    done < <(find "$sysroot" -type l -print0)
  }
  step arm-relink relink
  echo "$wanted" >"$sysroot/.complete"
fi

# 3. The two builds.
toolchain=$root/cmake/arm-linux-gnueabi.cmake
configure_and_build() { # NAME CMAKE_ARGS...
  local name=$1
  shift
  # shellcheck disable=SC2086
  step "configure-$name" cmake -S "$root" -B "$out/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQUOVIX_ARM_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" \
    ${QUOVIX_ARM_CMAKE_ARGS:-}
  step "build-$name" cmake --build "$out/$name" -j "$(nproc)"
}
configure_and_build handheld -DQUOVIX_HANDHELD=ON -DQUOVIX_TESTS=OFF -DQUOVIX_BENCHMARKS=OFF
configure_and_build tests -DQUOVIX_BENCHMARKS=OFF

"${QUOVIX_ARM_TOOLCHAIN_PREFIX:-arm-linux-gnueabi-}readelf" -h "$out/handheld/quovix" | sed -n "s/^ *Machine: *\(.*\)/cross_build: build-arm\/handheld\/quovix is for \1/p"
