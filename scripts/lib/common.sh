# What the scripts share. Source it first thing, by the script's own path:
#
#   . "$(dirname "$0")/lib/common.sh"          (from scripts/)
#   . "$(dirname "$0")/../scripts/lib/common.sh"  (from bench/), and so on
#
#   KESTRIVAL_ROOT        the repository's root, found from this file's place
#                         (a physical path, as git prints it)
#   kestrival_jobs [MOST] prints the parallel jobs for a build or a test run:
#                         KESTRIVAL_JOBS when the caller sets it, else the
#                         machine's cores, at most MOST (default 6)
#   say WHAT...           one line "NAME: WHAT" on stderr, NAME being the
#                         script's name (without .sh)
#   fail WHAT...          that line, then status 1
#   step NAME COMMAND...  says NAME, runs COMMAND with its output in
#                         STEP_LOGS/NAME.log and says how long it took; when
#                         it fails, one line names it and its log, status 1
#   kestrival_fresh GAME PREFIX
#                         prints --fresh when the build folder GAME was
#                         configured against another libraries' prefix than
#                         PREFIX (its cache keeps where find_package found
#                         each library, so it would link the old one), and
#                         notes PREFIX in GAME for the next time

KESTRIVAL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)
SCRIPT_NAME=$(basename "$0" .sh)

kestrival_jobs() {
  local most=${1:-6} cores
  if [ -n "${KESTRIVAL_JOBS:-}" ]; then
    echo "$KESTRIVAL_JOBS"
    return
  fi
  cores=$(nproc)
  echo $((cores < most ? cores : most))
}

say() {
  echo "$SCRIPT_NAME: $*" >&2
}

fail() {
  say "$@"
  exit 1
}

step() {
  local name=$1 log="$STEP_LOGS/$1.log" start=$SECONDS
  shift
  say "$name"
  "$@" >"$log" 2>&1 || fail "$name failed (its log: $log)"
  say "$name took $((SECONDS - start)) s"
}

kestrival_fresh() {
  local note="$1/.kestrival-prefix"
  [ "$(cat "$note" 2>/dev/null)" = "$2" ] || echo --fresh
  mkdir -p "$1"
  echo "$2" >"$note"
}
