#!/usr/bin/env bash
# Builds the Debian package dist/quovix_<version>_<arch>.deb with debhelper,
# from a copy of the files git tracks in build-deb/ (so nothing of an earlier
# build, and no file git does not track, comes along), then runs lintian on
# it.
#   scripts/package_deb.sh
# What it needs (dpkg-dev, debhelper, lintian and the build dependencies of
# debian/control) it installs when missing, as root or through sudo, or
# gives the one command to run as root (scripts/install_missing.sh).
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"
cd -- "$project_root"

scripts/install_missing.sh --build-deps dpkg-dev debhelper lintian
# The rest needs no root: run as root in a user's checkout, it goes on as
# the checkout's owner, who keeps build-deb/ and dist/.
if [ -n "$(foreign_owner)" ]; then as_owner bash -- "$project_root/scripts/package_deb.sh" "$@"; exit; fi

# One version: the project's, which the changelog's newest entry must match.
version=$(sed -n 's/^project(quovix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog_version=$(dpkg-parsechangelog -S Version)
if [ "$version" != "$changelog_version" ]; then
  echo "package_deb: CMakeLists.txt says $version, debian/changelog $changelog_version: add a changelog entry" >&2
  exit 1
fi

arch=$(dpkg-architecture -qDEB_HOST_ARCH)
work=build-deb
source="$work/quovix-$version"
rm -rf "$work"
mkdir -p "$source" dist
# The project's own files: what git tracks (as the working tree has them),
# or everything but the build folders outside a git checkout.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$source"
else
  tar --exclude='./build*' --exclude=./dist -cf - . | tar -xf - -C "$source"
fi

jobs=$(quovix_jobs)
(cd "$source" && DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -b -us -uc >"../build.log" 2>&1) || {
  tail -40 "$work/build.log"; echo "package_deb: dpkg-buildpackage failed (log: $work/build.log)" >&2; exit 1; }
deb="dist/quovix_${version}_${arch}.deb"
cp "$work/quovix_${version}_${arch}.deb" "$deb"
echo "built $deb"

lintian --fail-on error --info "$deb"
