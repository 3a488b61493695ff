#!/usr/bin/env bash
# Prints the retries of a Windows test run, one "RETRIED <test>: <why>" line
# each (tests/wine/wine-game writes them), and fails the run when there
# were more than two: Wine failing that often is no longer now and then.
#
#   retry-summary.sh RETRIES_FILE
set -euo pipefail
file=$1
count=0
[ ! -s "$file" ] || count=$(grep -c '^RETRIED ' "$file" || true)
if [ "$count" -eq 0 ]; then
  echo "retries: none"
  exit 0
fi
grep '^RETRIED ' "$file"
if [ "$count" -gt 2 ]; then
  echo "retries: $count, more than two: the run fails" >&2
  exit 1
fi
echo "retries: $count"
