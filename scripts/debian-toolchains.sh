#!/usr/bin/env bash
# Builds the tree warning-free and runs its unit tests with the oldest and
# the newest Debian's toolchain, each inside a root of its own: Debian 11
# (g++ 10, CMake 3.18, glibc 2.31, where the terminal hand-over has its
# fallback) and Debian 13 (g++ 14). A root that cannot be made is skipped
# with a one-line notice.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
status=0
for suite in bullseye trixie; do
  if ! root=$(bash scripts/debian-root.sh "$suite"); then
    echo "skipped: the $suite toolchain (no root could be made)"
    continue
  fi
  echo "== the $suite toolchain: building and running the unit tests (a minute or two)"
  rm -rf "$root/weekrun"
  mkdir -p "$root/weekrun/src"
  git ls-files -z --cached --others --exclude-standard | tar --null -T - -c | tar -x -C "$root/weekrun/src"
  # /proc as on a running system; the mount goes with the namespace.
  if ! unshare -m sh -c "mount -t proc proc '$root/proc' && chroot '$root' sh -c '
      cmake -S /weekrun/src -B /weekrun/build -DCMAKE_BUILD_TYPE=Release -DWEEKRUN_WERROR=ON \
        >/weekrun/configure.log &&
      g++ --version | head -1 && cmake --version | head -1 &&
      if grep -q \"^WEEKRUN_HAVE_SPAWN_TCSETPGRP:INTERNAL=1\" /weekrun/build/CMakeCache.txt;
      then echo \"the terminal is handed over by posix_spawn\";
      else echo \"the terminal is handed over by the fork of our own\"; fi &&
      cmake --build /weekrun/build -j$jobs --target weekrun_unit_tests weekrun >/weekrun/build.log 2>&1 &&
      cd /tmp && /weekrun/build/tests/weekrun_unit_tests --gtest_brief=1'"; then
    echo "FAILED: the $suite toolchain (logs in $root/weekrun)"
    tail -30 "$root/weekrun/build.log" 2>/dev/null || true
    status=1
  fi
done
exit $status
