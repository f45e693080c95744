#!/usr/bin/env bash
# toolchains.sh [SUITE...]: builds the tree warning-free and runs its
# unit tests with the oldest and the newest Debian's toolchain, each inside
# a root of its own: Debian 11 (bullseye: g++ 10, CMake 3.18, glibc 2.31)
# and Debian 13 (trixie: g++ 14). Where no root can be made it says why in a last line "skipped:
# ..." and ends with 77, unless another suite failed.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)
status=0
skipped=""
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(bullseye trixie)
for suite in "${suites[@]}"; do
  notes=$(mktemp)
  # What making the root says (a wait, its making, its size) shows at once.
  if ! root=$(bash scripts/debian/root.sh "$suite" 2> >(tee "$notes" >&2)); then
    skipped="the $suite toolchain: $(tail -1 "$notes")"
    rm -f "$notes"
    continue
  fi
  rm -f "$notes"
  echo "== the $suite toolchain: building and running the unit tests (a minute or two)"
  # A folder of this run's own: another checkout may use the same root.
  work=$(mktemp -d "$root/weekrun.XXXXXX")
  inside=/${work#"$root"/}
  mkdir -p "$work/src"
  git ls-files -z --cached --others --exclude-standard | tar --null -T - -c | tar -x -C "$work/src"
  # /proc as on a running system; the mount goes with the namespace.
  if ! unshare -m sh -c "mount -t proc proc '$root/proc' && chroot '$root' sh -c '
      cmake -S $inside/src -B $inside/build -DCMAKE_BUILD_TYPE=Release -DWEEKRUN_WERROR=ON \
        >$inside/configure.log &&
      g++ --version | head -1 && cmake --version | head -1 &&
      cmake --build $inside/build -j$jobs --target weekrun_unit_tests weekrun >$inside/build.log 2>&1 &&
      cd /tmp && $inside/build/tests/weekrun_unit_tests --gtest_brief=1'"; then
    echo "FAILED: the $suite toolchain (logs in $work)"
    tail -30 "$work/build.log" 2>/dev/null || true
    status=1
  else
    rm -rf "$work"
  fi
done
if [ $status = 0 ] && [ -n "$skipped" ]; then
  echo "skipped: $skipped"
  exit 77
fi
exit $status
