#!/usr/bin/env bash
# package_lock_wait_test.sh SOURCE_DIR: the test command waits, saying so,
# while another package manager holds a package lock, goes on once it is
# free, and gives up with a reason after its limit.
set -euo pipefail
wait_script=$1/scripts/packages/wait-for-locks.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lock=$work/lock-frontend
: >"$lock"
export WEEKRUN_PACKAGE_LOCKS="$work/missing $lock"

out=$(bash "$wait_script")
[ -z "$out" ] || { echo "a free lock was waited for: $out"; exit 1; }

# Holds the lock for $1 seconds, as another package manager would, and
# returns once it is held.
hold() {
  flock -x "$lock" sleep "$1" &
  holder=$!
  while flock -n "$lock" true; do sleep 0.05; done
}

hold 3
out=$(bash "$wait_script")
grep -q "waiting for another package manager to let go of $lock" <<<"$out"
grep -q "the package locks are free after" <<<"$out"
wait "$holder"

hold 4
if out=$(WEEKRUN_LOCK_WAIT=1 bash "$wait_script" 2>&1); then
  echo "it did not give up after its limit"; exit 1
fi
grep -q "gave up after 1 s: $lock is still held" <<<"$out"
wait "$holder"
echo "the lock wait waits, goes on, and gives up"
