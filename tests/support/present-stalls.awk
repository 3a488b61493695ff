# What a busy machine cost the game, read from its own present times: lines
# "N T [B]" (the presents so far, the game's clock at the Nth in
# nanoseconds as the present returned, and, where given, as it was called),
# from present FIRST to present LAST; RATE is the steps a second the game
# keeps.
#
#   awk -v rate=R -v first=F -v last=L -f present-stalls.awk TIMES
#
# prints one line:
#   steps seconds measured missing stalls longest_ms stall_steps early late mid
#   held_ms held_longest_ms
# the intervals counted, their time on the game's clock, the steps a second,
# the steps short of RATE (negative when over), the stalls (gaps between two
# presents of one and a half periods or more: a game on schedule, even one
# a few percent slow, never leaves one; the machine, by holding the game or
# what it presents to, does), the longest gap, and the steps the stalls cost
# (below); then how many gaps were under half a period (made-up passes), over
# one and a half (the stalls) and in between; and how long the presents held
# the game in all and at most (the display's own pace; 0 where the calls are
# not given).
#
# What a stall cost is read from the lag: how many passes the Nth present is
# behind the first, at the game's own pace (so that a game slow or fast by
# itself keeps a level lag). A busy machine holds presents late for several
# frames after a stall, so the lag at one present is not what was lost; its
# floor, the lowest lag over the next `around` presents, is, since a present
# on schedule is behind by no less than the passes dropped before it.
# `around` reaches past the pacer's catch-up (three passes made up, then its
# grid starts again), so stalls within `around` of each other are read
# together, and they cost how far the floor rose from the presents before
# them to those after: nothing where the catch-up made up what they held up,
# what the restarted grid dropped where it could not.
BEGIN { period = 1e9 / rate }
$1 ~ /^[0-9]+$/ && $2 ~ /^[0-9]+$/ && $1 >= first && $1 <= last && !($1 in at) {
  at[$1] = $2
  if ($3 ~ /^[0-9]+$/) called[$1] = $3
}
# floor_of FROM TO: the lowest lag of the presents FROM to TO.
function floor_of(from, to,    n, low) {
  low = ""
  if (from < first) from = first
  if (to > last) to = last
  for (n = from; n <= to; n++) if ((n in lag) && (low == "" || lag[n] < low)) low = lag[n]
  return low
}
END {
  around = 10
  steps = 0; ns = 0; longest = 0; cost = 0
  early = 0; late = 0; mid = 0
  for (n = first + 1; n <= last; n++) {
    if (!(n in at) || !((n - 1) in at)) continue
    gap = at[n] - at[n - 1]
    steps++
    if (n in called) {
      held += at[n] - called[n]
      if (at[n] - called[n] > heldLongest) heldLongest = at[n] - called[n]
    }
    ns += gap
    if (gap > longest) longest = gap
    if (gap < period / 2) early++
    else if (gap >= 1.5 * period) { late++; stall[n] = 1 }
    else mid++
  }
  if (ns <= 0) { print "0 0 0 0 0 0 0 0 0 0 0 0"; exit }
  # The game's own pace: the median time a present over every span of
  # `around` presents. The median gap is no measure: a busy machine holds a
  # present late at once and the catch-up takes it back over several gaps,
  # so most gaps are short.
  spans = 0
  for (n = first; n + around <= last; n++) {
    if ((n in at) && ((n + around) in at)) spans_of[++spans] = (at[n + around] - at[n]) / around
  }
  if (spans == 0) { spans = 1; spans_of[1] = ns / steps }
  for (i = 2; i <= spans; i++) {
    v = spans_of[i]
    for (j = i - 1; j >= 1 && spans_of[j] > v; j--) spans_of[j + 1] = spans_of[j]
    spans_of[j + 1] = v
  }
  pace = spans % 2 ? spans_of[(spans + 1) / 2] : (spans_of[spans / 2] + spans_of[spans / 2 + 1]) / 2
  base = ""
  for (n = first; n <= last; n++) {
    if (!(n in at)) continue
    if (base == "") { base = at[n]; from = n }
    lag[n] = (at[n] - base) / pace - (n - from)
  }
  for (n = first + 1; n <= last; n++) {
    if (!(n in stall)) continue
    # The stalls read with this one: each within `around` of the last.
    end = n
    for (m = n + 1; m <= last && m <= end + around; m++) if (m in stall) end = m
    rise = floor_of(end, end + around) - floor_of(n - 1 - around, n - 1)
    if (rise > 0) cost += rise
    n = end
  }
  measured = steps * 1e9 / ns
  printf "%d %.3f %.2f %.2f %d %.1f %.2f %d %d %d %.1f %.1f\n", steps, ns / 1e9, measured,
    rate * ns / 1e9 - steps, late, longest / 1e6, cost, early, late, mid, held / 1e6,
    heldLongest / 1e6
}
