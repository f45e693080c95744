#!/usr/bin/env bash
# debian-toolchains.sh [SUITE...]: builds the tree warning-free and runs its
# unit tests with the oldest and the newest Debian's toolchain, each inside
# a root of its own: Debian 11 (bullseye: g++ 10, CMake 3.18, glibc 2.31)
# and Debian 13 (trixie: g++ 14). Where no root can be made it says why in a last line "skipped:
# ..." and ends with 77, unless another suite failed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
status=0
skipped=""
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(bullseye trixie)
for suite in "${suites[@]}"; do
  if ! root=$(bash scripts/debian-root.sh "$suite" 2>"/tmp/weekrun-root-$suite.err"); then
    skipped="the $suite toolchain: $(tail -1 "/tmp/weekrun-root-$suite.err")"
    rm -f "/tmp/weekrun-root-$suite.err"
    continue
  fi
  rm -f "/tmp/weekrun-root-$suite.err"
  echo "== the $suite toolchain: building and running the unit tests (a minute or two)"
  rm -rf "$root/weekrun"
  mkdir -p "$root/weekrun/src"
  git ls-files -z --cached --others --exclude-standard | tar --null -T - -c | tar -x -C "$root/weekrun/src"
  # /proc as on a running system; the mount goes with the namespace.
  if ! unshare -m sh -c "mount -t proc proc '$root/proc' && chroot '$root' sh -c '
      cmake -S /weekrun/src -B /weekrun/build -DCMAKE_BUILD_TYPE=Release -DWEEKRUN_WERROR=ON \
        >/weekrun/configure.log &&
      g++ --version | head -1 && cmake --version | head -1 &&
      cmake --build /weekrun/build -j$jobs --target weekrun_unit_tests weekrun >/weekrun/build.log 2>&1 &&
      cd /tmp && /weekrun/build/tests/weekrun_unit_tests --gtest_brief=1'"; then
    echo "FAILED: the $suite toolchain (logs in $root/weekrun)"
    tail -30 "$root/weekrun/build.log" 2>/dev/null || true
    status=1
  fi
done
if [ $status = 0 ] && [ -n "$skipped" ]; then
  echo "skipped: $skipped"
  exit 77
fi
exit $status
