# The shell tests' one way to report, sourced by each harness:
#   fail TEXT...             one problem, counted and printed
#   check TEXT COMMAND...    runs COMMAND; its failure is the problem TEXT
#   step TEXT...             a heading before a group of checks
#   require_tools TOOL...    a missing tool fails the test in CI (CI=true)
#                            and skips it (status 77) elsewhere, naming it
#   finish TEXT...           status 1 with the count of problems, or PASS: TEXT
problems=0
fail() { echo "FAIL: $*"; problems=$((problems + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }
step() { echo "-- $*"; }
require_tools() {
  local tool missing=()
  for tool in "$@"; do command -v "$tool" >/dev/null || missing+=("$tool"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  [ "${CI:-}" = true ] && { echo "FAIL: not installed: ${missing[*]}"; exit 1; }
  echo "SKIP: not installed: ${missing[*]} (./test.sh installs them)"; exit 77
}
finish() {
  [ "$problems" -eq 0 ] || { echo "$problems problems"; exit 1; }
  echo "PASS: $*"
}
