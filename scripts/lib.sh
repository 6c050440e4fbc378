# The shell library of the project's scripts, sourced by each of them right
# after it finds its own folder:
#   . "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"          (in scripts/)
#   . "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/scripts/lib.sh"  (at the top)
# readlink -f resolves a symlinked script to its real place and makes the
# path absolute, so neither CDPATH nor a name that starts with "-" can send
# it elsewhere. What it gives:
#   project_root            the checkout's top folder (absolute, symlinks resolved)
#   installed PACKAGE       whether the Debian package is installed
#   root_or_sudo            as_root=() as root, (sudo) with sudo; status 1 with neither
#   apt_get ARGUMENTS...    apt-get as root, waiting for another apt's locks
#   pasteable WORD...       the words quoted as a shell would need them pasted
#   foreign_owner           the checkout owner's uid when root works in a user's checkout
#   as_owner COMMAND...     runs a command as the checkout's owner (see below)
#   check_writable FOLDER   says plainly what to do with a folder root left behind
#   quovix_jobs             parallel jobs: QUOVIX_JOBS, by default one per core
#   arch_row NAME           NAME's row of cmake/architectures.txt; arch_names, the names
#   game_media              the files of medias/ the game reads, and their credits
#   copy_game_media FOLDER  copies those into FOLDER/medias
#   start_xvfb FOLDER SCREEN [XVFB_OPTION...]
#                           a display of one's own (xvfb_pid, DISPLAY)
#   end_run FOLDER          stops game_pid and xvfb_pid, removes FOLDER (an EXIT trap)
#   start_window_manager, find_game_window, focus_game_window, still, wait_until,
#   segments_of, require_tools
#                           the window tests' helpers, each described where it stands
#   wait_for WHAT SECONDS COMMAND...  the walks' wait: the caller's shot, then
#                           COMMAND, until it holds; the caller's fail when the
#                           game (game_pid) ends or time is up
#   logged NAME COMMAND...  runs a build step with its output in $logs/NAME.log, shown
#                           (its end) and fatal only when the step fails
#   compile_c_files NAME OUT DIR "SOURCES" CC CFLAGS... [-- LINK...]
#                           DIR's C files into OUT, $jobs at a time, logged as NAME;
#                           objects, their object files; link_args, what follows --
# and, for the builds that make the SDL libraries from source (the port's, the
# Windows one), from the caller's arrays debian_sources and shared_sources and
# its folders out, logs and src:
#   find_shared_sources     shared: QUOVIX_SHARED_SOURCES, or shared/sources beside
#                           the checkout (a worktree may stand a level deeper)
#   list_library_sources    the tarballs checked against their sums; the Debian source
#                           files with their sums in $out/source-files; src_apt, an apt
#                           of the build's own for deb-src
#   fetch_library_sources   all of them downloaded, checked and unpacked into $src,
#                           SDL_mixer's paused-MP3 mend applied
unset CDPATH

project_root=$(dirname -- "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")")

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

root_or_sudo() {
  as_root=()
  [ "$(id -u)" -eq 0 ] && return 0
  command -v sudo >/dev/null 2>&1 || return 1
  as_root=(sudo)
}

pasteable() {
  local word out=""
  for word in "$@"; do
    case $word in
      *[!A-Za-z0-9_./:=+,@%-]* | "") out+=" $(printf '%q' "$word")" ;;
      *) out+=" $word" ;;
    esac
  done
  printf '%s\n' "${out# }"
}

# apt waits for dpkg's lock itself (DPkg::Lock::Timeout) but gives up at
# once on the locks of the package lists and of the download folder, which
# an unattended upgrade holds while it downloads: those are tried again, for
# up to QUOVIX_APT_WAIT seconds (ten minutes). Needs root_or_sudo first; its
# caller removes $apt_errors when interrupted (scripts/install_missing.sh
# traps it).
apt_errors=""
apt_get() {
  local deadline=$((SECONDS + ${QUOVIX_APT_WAIT:-600}))
  apt_errors=$(mktemp)
  while true; do
    if "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$apt_errors"; then
      cat "$apt_errors" >&2; rm -f "$apt_errors"; return 0
    fi
    cat "$apt_errors" >&2
    if ! grep -q "Could not get lock" "$apt_errors" || [ $SECONDS -ge $deadline ]; then
      rm -f "$apt_errors"; return 1
    fi
    echo "Another apt holds its lock: trying again in 10 s." >&2
    sleep 10
  done
}

# Only the installs need root. Run as root (sudo ./play.sh) in a checkout
# that a user owns, the builds and test runs go as that user, so that no
# root-owned file is left where the user builds next.
foreign_owner() { # the owner's uid when root works in a user's checkout
  local owner
  owner=$(stat -c %u -- "$project_root")
  [ "$(id -u)" -eq 0 ] && [ "$owner" -ne 0 ] && echo "$owner"
  return 0
}
as_owner() {
  local owner
  owner=$(foreign_owner)
  if [ -n "$owner" ]; then
    setpriv --reuid="$owner" --regid="$(stat -c %g -- "$project_root")" --clear-groups -- "$@"
  else
    "$@"
  fi
}
# A folder the build writes to that belongs to someone else than who builds
# (left by an earlier run as root) is named with the one command that gives
# it back.
check_writable() { # FOLDER
  local builder
  [ -e "$1" ] || return 0
  builder=$(foreign_owner)
  builder=${builder:-$(id -u)}
  [ "$builder" -eq 0 ] || [ "$(stat -c %u -- "$1")" -eq "$builder" ] || {
    echo "$1 belongs to $(stat -c %U -- "$1") (an earlier run as root?); give it back with:" \
         "sudo chown -R $(pasteable "$(stat -c %U -- "$project_root"):" "$(readlink -f -- "$1")")" >&2
    return 1; }
}

quovix_jobs() { echo "${QUOVIX_JOBS:-$(nproc)}"; }

# The architectures of the cross builds: cmake/architectures.txt, which the
# toolchain files read too.
arch_table=$project_root/cmake/architectures.txt
arch_row() { # arch_row NAME: sets deb_arch, triplet, processor, qemu, qemu_cpu
  local name
  while read -r name deb_arch triplet processor qemu qemu_cpu; do
    [ "$name" = "$1" ] && return 0
  done < <(grep -v '^#' "$arch_table")
  return 1
}
arch_names() { grep -v '^#' "$arch_table" | awk 'NF { print $1 }'; }

# The files of medias/ the game opens, as src/quovix.h names them, then the
# credits and the licences that must travel with them.
game_media() {
  { grep -o 'MEDIA_DIR "[^"/]*"' "$project_root/src/quovix.h" | sed 's/^MEDIA_DIR "\(.*\)"$/\1/'
    (cd "$project_root/medias" && printf '%s\n' CREDITS.md *-LICENSE.txt)
  } | sort -u
}
copy_game_media() { # FOLDER
  local file
  mkdir -p -- "$1/medias"
  game_media | while IFS= read -r file; do cp -- "$project_root/medias/$file" "$1/medias/$file"; done
}

# A display of one's own: Xvfb on a display number it picks itself, its
# pid in xvfb_pid, DISPLAY exported. SCREEN is Xvfb's WIDTHxHEIGHTxDEPTH;
# FOLDER keeps its log.
start_xvfb() { # FOLDER SCREEN [XVFB_OPTION...]
  local _ folder=$1 screen=$2
  shift 2
  # -noreset: by default the server starts itself afresh each time its
  # last client leaves (a test's xwininfo, say), and a program connecting
  # in that moment is dropped ("x11 not available" from SDL).
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" 3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$folder/display" ] && break; sleep 0.1; done
  [ -s "$folder/display" ] || return 1
  export DISPLAY=":$(head -1 "$folder/display")"
}
# A window manager on that display, as a desk has one (evilwm, with the
# "fixed" font that every X server has); its pid in wm_pid. Returns once
# it has taken the display, 1 if it ended or did not within 10 s.
start_window_manager() { # LOG
  local _
  evilwm -fn fixed >"$1" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$wm_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# The game's window, the one named Quovix, in wid once it shows (SECONDS,
# 30 unless told); 1 if the game (its pid in game_pid) ends first, 2 if
# none shows.
find_game_window() { # [SECONDS]
  local _
  wid=""
  for _ in $(seq $((${1:-30} * 10))); do
    kill -0 "$game_pid" 2>/dev/null || return 1
    wid=$(xdotool search --name '^Quovix$' 2>/dev/null | head -1)
    [ -n "$wid" ] && return 0
    sleep 0.1
  done
  return 2
}
# Whether the window $wid shows the same picture twice, 300 ms apart.
still() {
  local a b
  a=$(xwd -id "$wid" -silent 2>/dev/null | md5sum)
  sleep 0.3
  b=$(xwd -id "$wid" -silent 2>/dev/null | md5sum)
  [ "$a" = "$b" ]
}
wait_until() { # SECONDS COMMAND...: true once COMMAND is, within SECONDS
  local deadline=$((SECONDS + $1))
  shift
  while [ $SECONDS -lt $deadline ]; do "$@" && return 0; sleep 0.1; done
  return 1
}
# Gives the window $wid the keyboard, once it is mapped (10 s at most).
take_focus() { xdotool windowfocus --sync "$wid" 2>/dev/null; }
focus_game_window() { wait_until 10 take_focus; }
# The X server's shared memory segments (MIT-SHM) process PID made that
# are still there; and whether there are none.
segments_of() { # PID
  ipcs -m -p | awk -v pid="$1" '$1 ~ /^[0-9]+$/ && $3 == pid { print $1 }'
}
no_segments_of() { [ -z "$(segments_of "$1")" ]; }
# A test that needs these programs skips (status 77) when one is missing,
# but fails in CI (CI=true), where everything must be installed.
require_tools() { # TOOL...
  local tool
  for tool; do
    command -v "$tool" >/dev/null && continue
    [ "${CI:-}" = true ] && { echo "FAIL: $tool is not installed"; exit 1; }
    echo "SKIP: $tool is not installed"; exit 77
  done
}
end_run() { # FOLDER
  [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf -- "$1"
}
wait_for() { # WHAT SECONDS COMMAND...
  local what=$1 deadline=$((SECONDS + $2))
  shift 2
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for: $what"
    shot && "$@" && return 0
    sleep 0.1
  done
  fail "timed out waiting for: $what"
}

logged() { # NAME COMMAND...
  local name=$1
  shift
  if ! "$@" >"$logs/$name.log" 2>&1; then
    echo "$(basename -- "$0" .sh): $name failed; the end of $logs/$name.log:" >&2
    tail -n 40 "$logs/$name.log" >&2
    exit 1
  fi
}

compile_c_files() { # NAME OUT DIR "SOURCES" CC CFLAGS... [-- LINK...]
  local name=$1 dir_out=$2 dir=$3 sources=$4 f
  shift 4
  local compile=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do compile+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  link_args=("$@")
  objects=()
  mkdir -p "$dir_out"
  for f in $sources; do
    objects+=("$dir_out/${f%.c}.o")
    echo "${compile[*]} -c $dir/$f -o $dir_out/${f%.c}.o"
  done >"$dir_out.commands"
  logged "$name" xargs -P "$jobs" -I{} sh -c {} <"$dir_out.commands"
}

find_shared_sources() {
  shared=${QUOVIX_SHARED_SOURCES:-}
  [ -z "$shared" ] || return 0
  shared=$project_root/../shared/sources
  local up
  for up in "$project_root/.." "$project_root/../.."; do
    [ -d "$up/shared/sources" ] && { shared=$(cd -P -- "$up/shared/sources" && pwd); break; }
  done
}

src_apt() { APT_CONFIG=$out/apt/apt.conf apt-get -q "$@"; }

list_library_sources() {
  local who apt_dir=$out/apt f
  who=$(basename -- "$0" .sh)
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache"
  : >"$apt_dir/status"
  # deb-src lines for the archives the machine's own deb lines name.
  rm -rf "$apt_dir/sources.list.d"
  mkdir -p "$apt_dir/sources.list.d"
  { grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list || true; } |
    sed 's/^deb /deb-src /' >"$apt_dir/sources.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  cat >"$apt_dir/apt.conf" <<CONF
Dir::State "$apt_dir";
Dir::State::Lists "$apt_dir/lists";
Dir::State::status "$apt_dir/status";
Dir::Cache "$apt_dir/cache";
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
APT::Sandbox::User "root";
CONF
  [ "$(id -u)" -eq 0 ] || sed -i '/Sandbox/d' "$apt_dir/apt.conf"
  logged source-update src_apt update

  for f in "${shared_sources[@]}"; do
    [ -f "$shared/$f" ] || { echo "$who: $shared/$f is missing (see $shared/README.md)" >&2; exit 1; }
  done
  (cd "$shared" && grep -F -- "$(printf '%s\n' "${shared_sources[@]}")" SHA256SUMS | sha256sum -c --quiet -) ||
    { echo "$who: a tarball in $shared does not match its SHA256SUMS" >&2; exit 1; }
  src_apt source --print-uris "${debian_sources[@]}" 2>/dev/null | grep "^'" | awk '{print $2, $4}' | sort >"$out/source-files"
  [ "$(cut -d' ' -f1 "$out/source-files" | grep -c '\.dsc$')" -eq ${#debian_sources[@]} ] ||
    { echo "$who: the archive does not list all of: ${debian_sources[*]}" >&2; exit 1; }
}

fetch_library_sources() {
  local who file sum package dsc dir orig f
  who=$(basename -- "$0" .sh)
  # The archive may lack a Debian package's own changes (libmad's diff.gz
  # answers 404): then its upstream tarball alone is built, as checked here
  # against the archive's checksum.
  rm -rf "$src"
  mkdir -p "$src"
  (cd "$src" && src_apt source --download-only "${debian_sources[@]}" >"$logs/source-download.log" 2>&1) || true
  while read -r file sum; do
    if [ ! -f "$src/$file" ]; then
      case $file in
        *.diff.gz | *.debian.tar.*)
          echo "$who: not in the archive, built without it: $file" >>"$logs/source-missing.log"
          continue ;;
      esac
      echo "$who: $file could not be fetched; see $logs/source-download.log" >&2
      exit 1
    fi
    [ "$(sha256sum "$src/$file" | cut -d' ' -f1)" = "${sum#SHA256:}" ] ||
      { echo "$who: $file does not match the archive's checksum" >&2; exit 1; }
  done <"$out/source-files"
  for package in "${debian_sources[@]}"; do
    dsc=$(ls "$src/${package}_"*.dsc)
    dir=$src/$package
    if ! (cd "$src" && dpkg-source --no-check -x "$dsc" "$dir") >>"$logs/source-unpack.log" 2>&1; then
      orig=$(ls "$src/${package}_"*.orig.tar.* | grep -v '\.asc$' | grep -v 'orig-' | head -n 1)
      mkdir -p "$dir"
      tar -xf "$orig" -C "$dir" --strip-components=1
    fi
  done
  for f in "${shared_sources[@]}"; do
    dir=$src/${f%%-release-*}
    mkdir -p "$dir"
    tar -xzf "$shared/$f" -C "$dir" --strip-components=1
  done
  # SDL_mixer 1.2.12's MP3 reader returns no count when paused, which the
  # mixer then reads (and clang refuses): the web build's mend, 0 left to fill.
  patch -s -d "$src/sdl-mixer1.2" -p1 <"$project_root/web/patches/sdl-mixer-mad-silence.patch"
}
