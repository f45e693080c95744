# Sourced by test.sh: stages and their summary.
results=()
failed=0
# Tests skipped inside the stages, one a line; stages run in a pipe, so a
# file, not a variable, keeps them.
skip_log=$(mktemp)
trap 'rm -f "$skip_log"' EXIT

# Notes what the last CTest run in build directory $1 skipped, and why.
note_skips() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/ctest-skips.py" "$1" | sed "s|^|$1: |" >>"$skip_log"
}
# A stage passes, fails, or ends with 77 after a last line "skipped: WHY"
# when this machine cannot run it: a skip is never counted as a pass.
stage() {
  local name=$1 start=$SECONDS log rc; shift
  echo "== $name"
  log=$(mktemp)
  "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  if [ "$rc" = 0 ]; then
    results+=("passed   $name ($((SECONDS - start)) s)")
  elif [ "$rc" = 77 ]; then
    results+=("skipped  $name: $(grep -E '^skipped: ' "$log" | tail -1 | cut -c10-)")
  else
    results+=("FAILED   $name ($((SECONDS - start)) s)")
    failed=1
  fi
  rm -f "$log"
}

# Each stage as passed, failed or skipped (with why), then the tests that
# were skipped inside them.
print_summary() {
  echo "== summary"
  printf '%s\n' "${results[@]}"
  if [ -s "$skip_log" ]; then
    echo "-- tests skipped inside the stages above, and why:"
    cat "$skip_log"
  fi
}
