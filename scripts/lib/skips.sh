# The tests a run skipped, and why, for scripts/test's closing table.
# Source it.
#
#   skip_reasons DIR   after a ctest run on the build folder DIR that was not
#                      verbose (so it showed no test's output), a line
#                      "why NAME skipped: REASON" for each test that printed
#                      a reason, from what CTest kept of its output
#                      (DIR/Testing/Temporary/LastTest.log): the line after
#                      GoogleTest's "Skipped", or a script's own
#                      "skipped: REASON" line
#   skipped_tests LOG  "NAME<TAB>REASON" for each test a stage's log shows as
#                      skipped; the reason is the test's own "skipped: ..."
#                      line where the log holds its output (a verbose run),
#                      or a line skip_reasons wrote, else says there is none

skip_reasons() {
  awk '
    /^[0-9]+\/[0-9]+ Test: / { test = $3; after = 0 }
    # A skip with no message has none before the closing SKIPPED line.
    after && /^\[  SKIPPED \]/ { after = 0 }
    after && NF { if (!(test in said)) print "why " test " skipped: " $0; said[test] = 1; after = 0 }
    /: Skipped$/ { after = 1 }
    /^skipped: / && !(test in said) { print "why " test " " $0; said[test] = 1 }
  ' "$1/Testing/Temporary/LastTest.log" 2>/dev/null || true
}

skipped_tests() {
  awk '
    match($0, /Test +#[0-9]+: [^ ]+ /) && /\*\*\*Skipped/ {
      split(substr($0, RSTART, RLENGTH), a, /[#: ]+/); name[a[2]] = a[3]; order[++n] = a[2]
    }
    match($0, /^[0-9]+: skipped: /) {
      number = substr($0, 1, index($0, ":") - 1)
      if (!(number in reason)) reason[number] = substr($0, RLENGTH + 1)
    }
    match($0, /^why [^ ]+ skipped: /) { named[$2] = substr($0, RLENGTH + 1) }
    END {
      for (i = 1; i <= n; i++) {
        k = order[i]
        why = k in reason ? reason[k] : name[k] in named ? named[name[k]] : "skipped, with no reason in the log"
        printf "%s\t%s\n", name[k], why
      }
    }' "$1" 2>/dev/null
}
