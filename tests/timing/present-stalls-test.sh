#!/usr/bin/env bash
# The step-rate test's reading of a window of presents (present-stalls.awk)
# and its verdict (step-verdict.sh), on present times from the game's own
# pacer on a simulated machine (present_times_sim): a verdict never rests on
# what a machine happened to do here.
#
#   present-stalls-test.sh SIM RATE
set -u
here=$(dirname "$0")
source "$here/../support/step-verdict.sh"
sim=$1
rate=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
period_ms=$(awk -v r="$rate" 'BEGIN { print 1000 / r }')
p() { awk -v n="$1" -v p="$period_ms" 'BEGIN { printf "%.3f", n * p }'; }
failed=0

# case_of NAME PACER_RATE VERDICT CHECK STALL...: three seconds of presents;
# the verdict, given waits that would explain anything, and CHECK, an awk
# condition on the steps missing (m), the steps the stalls cost (c), the
# rate with those given back (u) and the upper bound (hi).
case_of() {
  local name=$1 pacer=$2 want=$3 cost_check=$4
  shift 4
  "$sim" "$pacer" 3.2 "$@" >"$scratch/times" || { echo "FAIL $name: the simulator failed"; failed=1; return; }
  local steps seconds measured missing stalls longest cost early late mid held heldLongest got
  # From the tenth present, as a test counts from a present well after the start.
  read -r steps seconds measured missing stalls longest cost early late mid held heldLongest < <(
    awk -v rate="$rate" -v first=10 -v last=$((10 + 3 * pacer)) -f "$here/../support/present-stalls.awk" "$scratch/times")
  got=$(step_verdict "$rate" "$measured" "$missing" "$cost" 0 1e9)
  local detail="$measured steps/s, $missing missing, $stalls stalls costing $cost, longest $longest ms"
  if [ "$got" != "$want" ]; then
    echo "FAIL $name: $got, not $want ($detail)"
    failed=1
  elif ! awk -v m="$missing" -v c="$cost" -v u="$(awk -v s="$steps" -v c="$cost" -v t="$seconds" 'BEGIN { print (s + c) / t }')" \
    -v hi="$(awk -v r="$rate" 'BEGIN { print r * 1.01 }')" "BEGIN { exit !($cost_check) }"; then
    echo "FAIL $name: the stalls' cost is off ($cost_check does not hold: $detail)"
    failed=1
  else
    echo "ok   $name: $got ($detail)"
  fi
}

fast=$((rate + 2))
slow=$((rate - 2))
# name                                   pacer  verdict      cost check         stalls
case_of "steady"                         $rate  within       "c == 0"
case_of "two steps a second fast"        $fast  fast         "c == 0"
case_of "two steps a second slow"        $slow  unexplained  "c == 0 && m > 5"
# The pacer makes up what a stall shorter than its catch-up held up.
case_of "three stalls made up"           $rate  within       "c < 1" \
  "500:$(p 2.5)" "1500:$(p 3.5)" "2500:$(p 3.5)"
# Past the catch-up the schedule starts again: what it dropped is the cost.
case_of "three stalls past the catch-up" $rate  explained    "c - m < 1 && m - c < 1" \
  "500:$(p 10)" "1500:$(p 20)" "2500:$(p 7)"
case_of "stalls one after another"       $rate  explained    "c - m < 1 && m - c < 1" \
  "1000:$(p 2)" "1034:$(p 2)" "1068:$(p 2)" "1102:$(p 2)" "1136:$(p 2)"
# A machine still busy after a stall holds the next presents late too: the
# pass after each stall runs almost a period late, and the one after that on
# time, which a stall's cost must not count as lost.
held_after=()
for at in 300 550 800 1050 1300 1550 1800 2050 2300 2550 2800; do
  held_after+=("$at:$(p 0.6):$(p 0.57)")
done
case_of "stalls held on after"           $rate  within       "c < 1" "${held_after[@]}"
case_of "slow, stalls held on after"     $slow  unexplained  "m - c > 5" "${held_after[@]}"
case_of "past the catch-up, held after"  $rate  explained    "c - m < 1 && m - c < 1" \
  "500:$(p 9):$(p 0.57):$(p 0.54)" "1500:$(p 18):$(p 0.57)" "2500:$(p 4.8):$(p 0.54):$(p 0.54):$(p 0.54)"
# Busy throughout: every sixth pass is held late and the next three less and
# less, so most gaps are a little short of a period and the median gap is
# no measure of the game's pace; nothing is dropped.
busy=()
for at in $(seq 100 100 3100); do
  busy+=("$at:$(p 0.6):$(p 0.45):$(p 0.3):$(p 0.15)")
done
case_of "busy throughout"                $rate  within       "c < 1" "${busy[@]}"
case_of "slow, busy throughout"          $slow  unexplained  "m - c > 5" "${busy[@]}"
# A slow game stalled as well: the stalls explain their own steps only.
case_of "slow, and stalled"              $slow  unexplained  "m - c > 5" \
  "500:$(p 10)" "2000:$(p 10)"
# A fast game stalled into the bounds: with what the stalls cost given
# back it is fast again, which the planted copies' test reads.
case_of "fast, stalled into the bounds"  $fast  within       "u > hi" \
  "500:$(p 6)"

# And the verdicts at the bounds and those that the waits decide: the rate
# measured as a share of RATE, the steps missing, the stalls' steps, the
# time the missing steps take and the waits (ms).
for row in "0.983 3 2.5 50 60:explained" "0.983 3 2.5 50 49:unexplained" \
  "0.983 3 1.5 50 1e9:unexplained" "1.011 0 0 0 0:fast" "1.009 0 0 0 0:within" \
  "0.991 0 0 0 0:within" "0.989 2 0 1 1e9:unexplained"; do
  read -r share rest <<<"${row%:*}"
  measured=$(awk -v s="$share" -v r="$rate" 'BEGIN { print s * r }')
  got=$(step_verdict "$rate" "$measured" $rest)
  if [ "$got" = "${row#*:}" ]; then
    echo "ok   step_verdict $rate $measured $rest: $got"
  else
    echo "FAIL step_verdict $rate $measured $rest: $got, not ${row#*:}"
    failed=1
  fi
done
exit "$failed"
