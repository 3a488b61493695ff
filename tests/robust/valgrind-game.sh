#!/usr/bin/env bash
# Runs one whole game (title, field, three hits, game over, Escape) under
# valgrind's memcheck on the dummy driver. Fails on any memory error or any
# block definitely lost; skips (status 77) where valgrind is not installed.
#   valgrind-game.sh DRIVER   (run from the build folder, where res/ lies)
set -uo pipefail
driver=$1
if ! command -v valgrind >/dev/null 2>&1; then
  echo "valgrind is not installed (scripts/setup-deps installs it): skipped"
  exit 77
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
log=$(mktemp)
trap 'rm -f "$log"' EXIT
valgrind --leak-check=full --errors-for-leak-kinds=definite --error-exitcode=1 \
  --log-file="$log" "$driver"
status=$?
grep -E "definitely lost|indirectly lost|ERROR SUMMARY|total heap usage" "$log"
if [ "$status" -ne 0 ]; then
  cat "$log"
  echo "memcheck found errors or leaks, or the game did not go the whole way (status $status)"
  exit 1
fi
echo "memcheck: one whole game, no errors, nothing definitely lost"
