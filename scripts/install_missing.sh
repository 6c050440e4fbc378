#!/usr/bin/env bash
# The project's one way to call apt: every script that installs or removes
# a Debian package comes through here.
#   scripts/install_missing.sh [--no-removals] [--build-deps] PACKAGE...
#       installs those of the PACKAGEs that are not installed yet; with
#       --build-deps also the build dependencies of debian/control (apt-get
#       build-dep on the checkout, build-essential with them) when
#       dpkg-checkbuilddeps finds any missing; with --no-removals it first
#       checks that the install would remove no package, and refuses otherwise
#   scripts/install_missing.sh --sdl classic|compat
#       the SDL 1.2 library and its headers: classic libsdl1.2-dev, or SDL 1.2
#       on top of SDL2 (libsdl1.2-compat-dev); the two exclude each other, so
#       this replaces the other one
#   scripts/install_missing.sh --deb FILE      a package file, with what it needs
#   scripts/install_missing.sh --purge PACKAGE...   removes the installed ones
# As root the command runs as it is, otherwise through sudo; a user with
# neither gets the one command to run as root, which can be pasted as it is,
# and status 1. apt waits for another apt's locks (scripts/lib.sh, apt_get).
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"
trap 'rm -f "$apt_errors"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

no_removals=0
build_deps=0
action=install
while [ $# -gt 0 ]; do
  case $1 in
    --no-removals) no_removals=1; shift ;;
    --build-deps) build_deps=1; shift ;;
    --sdl | --deb | --purge) action=${1#--}; shift; break ;;
    --) shift; break ;;
    -*) echo "install_missing: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done

# What to ask apt for: the apt-get calls, in order (each a line of words
# separated by tabs), after one update when any of them installs.
calls=()
update=1
call() { local IFS=$'\t'; calls+=("$*"); }
case $action in
  install)
    missing=()
    for p in "$@"; do installed "$p" || missing+=("$p"); done
    [ ${#missing[@]} -eq 0 ] || call install -y --no-install-recommends "${missing[@]}"
    if [ $build_deps -eq 1 ] && ! { command -v dpkg-checkbuilddeps >/dev/null &&
                                    (cd -- "$project_root" && dpkg-checkbuilddeps) >/dev/null 2>&1; }; then
      call build-dep -y --no-install-recommends "$project_root"
    fi ;;
  sdl)
    case ${1:-} in
      classic)
        if ! installed libsdl1.2-dev || installed libsdl1.2-compat-dev; then
          call install -y --no-install-recommends libsdl1.2-dev \
            libsdl1.2-compat-dev- libsdl1.2-compat-shim- libsdl1.2-compat-
        fi ;;
      compat) installed libsdl1.2-compat-dev || call install -y --no-install-recommends libsdl1.2-compat-dev ;;
      *) echo "usage: install_missing.sh --sdl classic|compat" >&2; exit 2 ;;
    esac ;;
  deb)
    [ $# -eq 1 ] && [ -f "$1" ] || { echo "usage: install_missing.sh --deb FILE" >&2; exit 2; }
    call install -y --no-install-recommends "$(readlink -f -- "$1")" ;;
  purge)
    update=0
    present=()
    for p in "$@"; do installed "$p" && present+=("$p"); done
    [ ${#present[@]} -eq 0 ] || call purge -y "${present[@]}" ;;
esac
[ ${#calls[@]} -gt 0 ] || exit 0

if ! root_or_sudo; then
  command="apt-get update"
  [ $update -eq 1 ] || command=""
  for line in "${calls[@]}"; do
    IFS=$'\t' read -ra words <<<"$line"
    command+="${command:+ && }apt-get $(pasteable "${words[@]}")"
  done
  echo "Quovix needs Debian packages that are missing; as root, run: $command" >&2
  exit 1
fi

[ $update -eq 0 ] || apt_get update
for line in "${calls[@]}"; do
  IFS=$'\t' read -ra words <<<"$line"
  if [ $no_removals -eq 1 ]; then
    plan=$(apt-get -s "${words[@]}")
    if grep -q '^Remv' <<<"$plan"; then
      echo "apt-get ${words[*]} would remove packages; refusing:" >&2
      grep '^Remv' <<<"$plan" >&2
      exit 1
    fi
  fi
  apt_get "${words[@]}"
done
