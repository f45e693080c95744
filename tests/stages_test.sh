#!/bin/bash
# stages_test.sh SOURCE_DIR: the test command's summary says passed only of
# a stage that ran and passed; a skip is listed as a skip with its reason.
set -u
source "$1/scripts/stages/stages.sh"
passes() { echo "all good"; }
skips() { echo "looking"; echo "skipped: no FreeDOS image at /nowhere"; return 77; }
# A stage whose tests skipped some cases: their reasons reach the summary.
build=$(mktemp -d)
trap 'rm -rf "$build" "$skip_log"' EXIT
mkdir -p "$build/Testing/Temporary"
printf '%s\n' "1/1 Testing: end_to_end" "1/1 Test: end_to_end" "Output:" \
  "----------------------------------------------------------" \
  "test_as_root (__main__.Hostile.test_as_root) ... skipped 'needs root'" "<end of output>" \
  >"$build/Testing/Temporary/LastTest.log"
partly() { note_skips "$build"; }
fails() { echo "broken"; return 3; }
stage "one that passes" passes >/dev/null
stage "one that skips" skips >/dev/null
stage "a stage with skipped tests" partly >/dev/null
summary=$(print_summary)
expected_skip="skipped  one that skips: no FreeDOS image at /nowhere"
status=0
grep -qE '^passed   one that passes \([0-9]+ s\)$' <<<"$summary" || { echo "no pass line"; status=1; }
grep -qxF "$expected_skip" <<<"$summary" || { echo "no skip line with its reason"; status=1; }
grep -q "passed   one that skips" <<<"$summary" && { echo "a skip counted as a pass"; status=1; }
grep -qxF "$build: skipped  end_to_end: test_as_root: needs root" <<<"$summary" ||
  { echo "no line for a test skipped inside a stage"; status=1; }
[ "$failed" = 0 ] || { echo "a skip counted as a failure"; status=1; }
stage "one that fails" fails >/dev/null
grep -qE '^FAILED   one that fails' <<<"$(print_summary)" || { echo "no failure line"; status=1; }
[ "$failed" = 1 ] || { echo "a failure did not fail the run"; status=1; }
[ $status = 0 ] && echo "the summary tells passes, skips and failures apart"
exit $status
