#!/usr/bin/env bash
# Builds the Debian package dist/quovix_<version>_<arch>.deb with debhelper,
# from a copy of the project's files in build-deb/ (so nothing of an earlier
# build comes along), then runs lintian on it when lintian is installed.
#   scripts/package_deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in dpkg-buildpackage dh dpkg-parsechangelog; do
  command -v "$tool" >/dev/null || {
    echo "package_deb: $tool is missing; as root, run: apt-get install -y --no-install-recommends dpkg-dev debhelper" >&2
    exit 1; }
done

# One version: the project's, which the changelog's newest entry must match.
version=$(sed -n 's/^project(quovix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog_version=$(dpkg-parsechangelog -S Version)
if [ "$version" != "$changelog_version" ]; then
  echo "package_deb: CMakeLists.txt says $version, debian/changelog $changelog_version: add a changelog entry" >&2
  exit 1
fi
dpkg-checkbuilddeps || {
  echo "package_deb: install the build dependencies above (as root: apt-get install ...)" >&2; exit 1; }

arch=$(dpkg-architecture -qDEB_HOST_ARCH)
work=build-deb
source="$work/quovix-$version"
rm -rf "$work"
mkdir -p "$source" dist
# The project's own files: what git tracks and what is new but not ignored,
# or everything but the build folders outside a git checkout.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$source"
else
  tar --exclude='./build*' --exclude=./dist -cf - . | tar -xf - -C "$source"
fi

jobs=${QUOVIX_JOBS:-$(nproc)}
(cd "$source" && DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -b -us -uc >"../build.log" 2>&1) || {
  tail -40 "$work/build.log"; echo "package_deb: dpkg-buildpackage failed (log: $work/build.log)" >&2; exit 1; }
deb="dist/quovix_${version}_${arch}.deb"
cp "$work/quovix_${version}_${arch}.deb" "$deb"
echo "built $deb"

if command -v lintian >/dev/null; then
  lintian --fail-on error --info "$deb"
fi
