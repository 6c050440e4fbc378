#!/usr/bin/env bash
# Installs those of the given Debian packages that are not installed yet:
#   scripts/install_missing.sh [--no-removals] PACKAGE...
# As root the install runs as it is, otherwise through sudo; a user with
# neither gets the one command to run as root, and status 1. With
# --no-removals it first checks that the install would remove no package,
# and refuses otherwise. Every script of the project that installs from
# Debian comes through here.
set -euo pipefail

no_removals=0
if [ "${1:-}" = --no-removals ]; then no_removals=1; shift; fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in "$@"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Quovix needs Debian packages that are missing; as root, run: apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi

# apt waits for dpkg's lock itself (DPkg::Lock::Timeout) but gives up at
# once on the locks of the package lists and of the download folder, which
# an unattended upgrade holds while it downloads: those are tried again, for
# up to QUOVIX_APT_WAIT seconds (ten minutes).
apt_get() {
  local deadline=$((SECONDS + ${QUOVIX_APT_WAIT:-600})) errors
  errors=$(mktemp)
  while true; do
    if "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$errors"; then
      cat "$errors" >&2; rm -f "$errors"; return 0
    fi
    cat "$errors" >&2
    if ! grep -q "Could not get lock" "$errors" || [ $SECONDS -ge $deadline ]; then
      rm -f "$errors"; return 1
    fi
    echo "Another apt holds its lock: trying again in 10 s." >&2
    sleep 10
  done
}

apt_get update
if [ $no_removals -eq 1 ]; then
  plan=$(apt-get install -s --no-install-recommends "${missing[@]}")
  if grep -q '^Remv' <<<"$plan"; then
    echo "installing ${missing[*]} would remove packages; refusing:" >&2
    grep '^Remv' <<<"$plan" >&2
    exit 1
  fi
fi
apt_get install -y --no-install-recommends "${missing[@]}"
