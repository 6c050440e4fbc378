#!/usr/bin/env bash
# The whole install, as root on a machine of its own (CI): the Debian package
# installed with apt, checked by lintian and the desktop validators where it
# put its files, the installed launcher started from another folder for the
# newcomer's walk in a real X window (Xvfb), then the package removed and
# nothing of it left behind.
# Every checker it runs is installed first (scripts/install_missing.sh); one
# still missing is a failure that names it, never a skip.
#   package_check.sh DEB PROJECT_ROOT
set -uo pipefail
deb=$(readlink -f -- "$1")
root=$(readlink -f -- "$2")
. "$root/tests/check.sh"
. "$root/scripts/lib.sh"
work=$(mktemp -d)
package_on=""
cleanup() {
  [ -n "$package_on" ] && "$root/scripts/install_missing.sh" --purge quovix >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

[ "$(id -u)" -eq 0 ] || { echo "FAIL: package_check.sh installs a package: run it as root"; exit 1; }
installed quovix && { echo "FAIL: quovix is installed already"; exit 1; }

# The checkers and the walk's tools: TOOL PACKAGE.
tools=(lintian:lintian desktop-file-validate:desktop-file-utils appstreamcli:appstream man:man-db
       Xvfb:xvfb xdotool:xdotool xwd:x11-apps xwininfo:x11-utils xprop:x11-utils
       convert:imagemagick evilwm:evilwm)
"$root/scripts/install_missing.sh" "${tools[@]#*:}" >"$work/tools.log" 2>&1 || cat "$work/tools.log"
for entry in "${tools[@]}"; do
  command -v "${entry%%:*}" >/dev/null || { echo "FAIL: ${entry%%:*} is missing (package ${entry#*:})"; exit 1; }
done

step "lintian"
check "lintian reports errors" lintian --fail-on error "$deb"

step "apt-get install $deb"
package_on=yes
"$root/scripts/install_missing.sh" --deb "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; echo "FAIL: the package does not install"; exit 1; }
dpkg -L quovix >"$work/files"

step "what was installed, as the validators see it"
desktop-file-validate /usr/share/applications/org.quovix.Quovix.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net /usr/share/metainfo/org.quovix.Quovix.metainfo.xml || fail "appstreamcli validate"
LC_ALL=C.UTF-8 man --warnings 6 quovix >/dev/null 2>"$work/man.err" || fail "man 6 quovix"
[ -s "$work/man.err" ] && { cat "$work/man.err"; fail "man --warnings"; }
version=$(dpkg-query -W -f='${Version}' quovix)
[ "$(cd / && /usr/games/quovix --version)" = "quovix $version" ] || fail "quovix --version is not quovix $version"
[ -f /usr/share/icons/hicolor/48x48/apps/quovix.png ] || fail "no icon in the hicolor theme"

step "the installed game, started from another folder"
mkdir "$work/elsewhere"
bash "$root/tests/e2e/desktop_walk.sh" /usr/games/quovix "$work/elsewhere" ||
  fail "the walk through the installed game"

step "apt-get purge quovix"
"$root/scripts/install_missing.sh" --purge quovix >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "the package does not come off"; }
package_on=""
while IFS= read -r path; do
  # Folders other packages share (/usr/games, /usr/share/man/man6 ...) stay.
  [ -d "$path" ] && ! [ -L "$path" ] && continue
  [ -e "$path" ] || [ -L "$path" ] && fail "left behind: $path"
done <"$work/files"
for folder in /usr/lib/games/quovix /usr/share/games/quovix /usr/share/doc/quovix; do
  [ -e "$folder" ] && fail "left behind: $folder"
done
dpkg-query -W -f='${Status}' quovix 2>/dev/null | grep -q "installed" && fail "dpkg still knows quovix"

finish "installed, played from another folder, removed without a trace"
