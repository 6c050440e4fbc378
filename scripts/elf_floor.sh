#!/usr/bin/env bash
# Prints the highest symbol version of one library that the ELF files under
# a folder ask for, as read by readelf -V (the versions they need, not those
# they define), or nothing when none asks for it:
#   scripts/elf_floor.sh DIR PREFIX      e.g. PREFIX GLIBC_ or GLIBCXX_
# With -l, each ELF file's own highest version instead, as "FILE VERSION".
set -euo pipefail
per_file=0
[ "${1:-}" = -l ] && { per_file=1; shift; }
[ $# -eq 2 ] || { echo "usage: $0 [-l] DIR PREFIX" >&2; exit 2; }
dir=$1 prefix=$2
needs() { # needs FILE: the PREFIX versions FILE needs, one a line, lowest first
  readelf -V -W -- "$1" |
    awk -v p="$prefix" '/^Version needs section/ { on = 1; next } /^Version .* section/ { on = 0 }
      on { for (i = 1; i < NF; i++) if ($i == "Name:" && index($(i + 1), p) == 1) print $(i + 1) }' |
    sort -u -V
}
while IFS= read -r -d '' f; do
  [ "$(head -c 4 -- "$f" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  if [ $per_file -eq 1 ]; then
    echo "${f#"$dir"/} $(needs "$f" | tail -n 1)"
  else
    needs "$f"
  fi
done < <(find "$dir" -type f -print0 | sort -z) | { [ $per_file -eq 1 ] && cat || sort -u -V | tail -n 1; }
