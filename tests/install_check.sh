#!/usr/bin/env bash
# The installed game: `cmake --install` into a folder of its own, then what
# a user and a packager look at: where each file lands, the launcher's
# --help, --version and a wrong argument, the controls of README.md in the
# help and in the manual page, and the desktop entry, the AppStream file and
# the manual as their validators see them. A missing validator fails the
# test in CI (CI=true) and skips it elsewhere.
#   install_check.sh BUILD_DIR PROJECT_ROOT VERSION [CROSS]
# CROSS 1: a game built for another processor, which the launcher cannot
# start here, so the arguments it hands over to the game are not tried.
set -uo pipefail
build=$1
root=$2
version=$3
cross=${4:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/usr"

. "$root/tests/check.sh"
cmake --install "$build" --prefix "$stage" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }

step "where the files land"
launcher="$stage/games/quovix"
[ -x "$launcher" ] || fail "no launcher games/quovix"
[ -x "$stage/lib/games/quovix/quovix" ] || fail "no program lib/games/quovix/quovix"
# The files the game opens, as they are, and nothing else.
(. "$root/scripts/lib.sh" && game_media) | grep -vx -e CREDITS.md -e '.*-LICENSE.txt' >"$work/media"
while IFS= read -r media; do
  cmp -s "$root/medias/$media" "$stage/share/games/quovix/medias/$media" ||
    fail "medias/$media is not installed as it is"
done <"$work/media"
(cd "$stage/share/games/quovix/medias" && find . -type f -printf '%P\n') | grep -vxF -f "$work/media" |
  while IFS= read -r stray; do echo "FAIL: installed, but not read by the game: medias/$stray"; done |
  grep . && fail "stray files installed in medias/"
for doc in LICENSE CREDITS.md digifaw-LICENSE.txt; do
  [ -s "$stage/share/doc/quovix/$doc" ] || fail "no share/doc/quovix/$doc"
done
desktop="$stage/share/applications/org.quovix.Quovix.desktop"
metainfo="$stage/share/metainfo/org.quovix.Quovix.metainfo.xml"
manual="$stage/share/man/man6/quovix.6"
for file in "$desktop" "$metainfo" "$manual"; do [ -s "$file" ] || fail "no ${file#"$stage"/}"; done
# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" |
  awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'; }
for size in 16 24 32 48 64 128 256; do
  icon="$stage/share/icons/hicolor/${size}x${size}/apps/quovix.png"
  if [ ! -f "$icon" ]; then fail "no icon ${icon#"$stage"/}"; continue; fi
  [ "$(png_size "$icon")" = "${size}x$size" ] || fail "icon ${size}x${size} is $(png_size "$icon")"
done

step "the AppStream screenshots are the pictures of docs/, at their sizes"
shots=0
while read -r width height name; do
  shots=$((shots + 1))
  if [ ! -f "$root/docs/$name" ]; then fail "the metainfo shows $name, which docs/ does not have"; continue; fi
  [ "$(png_size "$root/docs/$name")" = "${width}x$height" ] ||
    fail "docs/$name is $(png_size "$root/docs/$name"), the metainfo says ${width}x$height"
done < <(sed -n 's|.*<image type="[a-z]*" width="\([0-9]*\)" height="\([0-9]*\)">.*/screenshots/\([^<]*\)</image>.*|\1 \2 \3|p' "$metainfo")
# Without a web page (QUOVIX_HOMEPAGE) the metainfo names no screenshots and
# no address at all.
if grep -q '<url ' "$metainfo"; then
  [ "$shots" -ge 7 ] || fail "the metainfo shows $shots screenshot pictures"
else
  [ "$shots" -eq 0 ] || fail "the metainfo shows screenshots but names no web page"
  grep -q -e 'https\?://' -e '<!--' "$metainfo" && fail "the metainfo names an address or keeps a comment of its template"
fi

step "the launcher's arguments"
# ARGUMENTS | status | how standard output begins | lines on standard error
cases=(
"--help|0|Usage: quovix [--scale N] [--fullscreen]|0"
"-h|0|Usage: quovix [--scale N] [--fullscreen]|0"
"--version|0|quovix $version|0"
"-v|0|quovix $version|0"
"--bogus|2||1"
"--help --version|2||1"
"-h -v|2||1"
"-x|2||1"
"-help|2||1"
"--scale|2||1"
"--scale 0|2||1"
"--scale 2x|2||1"
"--fullscreen --bogus|2||1"
)
[ "$cross" -eq 0 ] || echo "(built for another processor: the arguments the game itself refuses are tried in the native builds)"
for entry in "${cases[@]}"; do
  IFS='|' read -r arguments status_wanted output_wanted errors_wanted <<<"$entry"
  [ "$cross" -eq 0 ] || [ "$status_wanted" -eq 0 ] || continue
  # shellcheck disable=SC2086 # the arguments are a list of words
  (cd "$work" && "$launcher" $arguments >"$work/out" 2>"$work/err")
  status=$?
  [ "$status" -eq "$status_wanted" ] || fail "quovix $arguments: status $status, expected $status_wanted"
  [ "$(grep -c . "$work/err")" -eq "$errors_wanted" ] || fail "quovix $arguments: standard error: $(cat "$work/err")"
  if [ -n "$output_wanted" ]; then
    [[ "$(head -1 "$work/out")" == "$output_wanted"* ]] || fail "quovix $arguments printed: $(head -1 "$work/out")"
  else
    [ -s "$work/out" ] && fail "quovix $arguments wrote to standard output"
  fi
done
for flag in --version -v; do
  [ "$("$launcher" $flag)" = "quovix $version" ] || fail "$flag: $("$launcher" $flag)"
done
cmp -s <("$launcher" -h) <("$launcher" --help) || fail "-h and --help print different texts"
"$launcher" --help >"$work/help.txt"
grep -q '"Quit"' "$work/help.txt" || fail "--help does not say how the game ends"

step "the README's controls in --help and in the manual"
LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$manual" >"$work/manual.txt" 2>/dev/null || fail "man cannot show the manual"
# Each entry of a list as one line: an entry starts at INDENT spaces and
# goes on with the lines indented deeper.
entries() { # FILE INDENT
  awk -v indent="$2" '
    { match($0, /^ */); depth = RLENGTH }
    depth == indent && NF { if (entry != "") print entry; entry = $0; next }
    depth > indent && entry != "" { entry = entry " ;" $0; next }
    { if (entry != "") print entry; entry = "" }
    END { if (entry != "") print entry }' "$1"
}
entries "$work/help.txt" 2 >"$work/help.entries"
entries "$work/manual.txt" 7 >"$work/manual.entries"
# Whether one entry holds every given text.
has_entry() { # FILE TEXT...
  local file=$1 entry text; shift
  while IFS= read -r entry; do
    for text in "$@"; do [[ $entry == *"$text"* ]] || continue 2; done
    return 0
  done <"$file"
  return 1
}
# A column names one screen or several ("Menu and skin chooser"); a cell
# that starts with one of them ("chooser: back to the menu") names that
# screen alone ("Skin chooser: back to the menu").
entry_text() { # COLUMN CELL
  local column=$1 cell=$2 part rest
  if [[ $cell =~ ^([A-Za-z]+):\ (.*)$ ]]; then
    rest=${BASH_REMATCH[2]}
    local screen=${BASH_REMATCH[1],,}
    while IFS= read -r part; do
      if [ "${part##* }" = "$screen" ] || [ "${part,,}" = "$screen" ]; then
        echo "${part^}: $rest"
        return
      fi
    done < <(sed 's/ and /\n/g' <<<"$column")
  fi
  echo "$column: $cell"
}
# A screen named twice in a row ("chooser: chooser: back") is the
# generator's fault, not the table's.
for output in help manual; do
  if grep -Eqi '([[:alpha:]]+): \1:' "$work/$output.entries"; then
    fail "$output names a screen twice: $(grep -Ei '([[:alpha:]]+): \1:' "$work/$output.entries" | head -1)"
  fi
done
rows=0
in_section=""
while IFS= read -r line; do
  case $line in
    "## Controls") in_section=yes; continue ;;
    "## "*) [ -n "$in_section" ] && break ;;
  esac
  [ -n "$in_section" ] || continue
  case $line in
    "|"*) ;;
    *) [ "$rows" -gt 0 ] && break; continue ;;
  esac
  IFS='|' read -ra cells <<<"${line#|}"
  for i in "${!cells[@]}"; do cells[i]=$(echo "${cells[i]}" | sed 's/^ *//; s/ *$//; s/`//g'); done
  rows=$((rows + 1))
  if [ "$rows" -eq 1 ]; then headers=("${cells[@]}"); continue; fi
  [ "${cells[0]:0:3}" = "---" ] && continue
  wanted=("${cells[1]}")
  [ "${cells[0]}" = "—" ] || wanted+=("(handheld: ${cells[0]})")
  for ((i = 2; i < ${#headers[@]}; i++)); do
    [ "${cells[i]}" = "—" ] || wanted+=("$(entry_text "${headers[i]}" "${cells[i]}")")
  done
  for output in help manual; do
    has_entry "$work/$output.entries" "${wanted[@]}" || fail "$output: no entry with: ${wanted[*]}"
  done
done <"$root/README.md"
[ "$rows" -ge 4 ] || fail "found no controls table in README.md"

step "the validators"
missing_tools=()
validate() { # TOOL ARGUMENTS...
  if ! command -v "$1" >/dev/null; then missing_tools+=("$1"); return; fi
  "$@" >"$work/validator.out" 2>&1 || { fail "$*:"; cat "$work/validator.out"; }
}
validate desktop-file-validate "$desktop"
validate appstreamcli validate --no-net "$metainfo"
if command -v man >/dev/null; then
  LC_ALL=C.UTF-8 man --warnings -l "$manual" >/dev/null 2>"$work/man-warnings"
  [ -s "$work/man-warnings" ] && { fail "man --warnings:"; cat "$work/man-warnings"; }
else
  missing_tools+=(man)
fi

[ "$problems" -eq 0 ] || { echo "$problems problems"; exit 1; }
[ ${#missing_tools[@]} -eq 0 ] || require_tools "${missing_tools[@]}"
finish "installed as it should be"
