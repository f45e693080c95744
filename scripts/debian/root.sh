#!/usr/bin/env bash
# root.sh SUITE: prints the path of a minimal Debian SUITE root with
# the toolchain the tests build with (g++, CMake, GoogleTest) and what the
# Debian package is built with (debhelper, the ARM64 cross compiler), made
# once with debootstrap from this machine's own Debian mirror and kept in
# $WEEKRUN_ROOTS (default /var/cache/weekrun-roots) for the next run. Ends 2
# with a one-line notice on standard error where no root can be made. A root
# is made or changed under a lock on the cache, so that two checkouts, or a
# test run and a release, never make one at once; use it from a folder of
# your own inside it (mktemp -d), never a fixed one.
set -euo pipefail
suite=$1
cache=${WEEKRUN_ROOTS:-/var/cache/weekrun-roots}
# The name changes with what a root holds, so an older root is made anew.
root=$cache/$suite-2
arm64_libc=$root/lib/aarch64-linux-gnu/libc.so.6
if [ -x "$root/usr/bin/cmake" ] && [ -x "$root/usr/bin/dh" ] && [ -e "$arm64_libc" ]; then
  echo "$root"
  exit 0
fi
if [ "$(id -u)" != 0 ] || ! command -v debootstrap >/dev/null; then
  echo "no Debian $suite root: making one needs root and debootstrap" >&2
  exit 2
fi
# The mirror this machine installs from, in either form of sources.
if ! mirror=$(bash "$(dirname "$0")/mirror.sh"); then
  echo "no Debian $suite root: no mirror to make it from" >&2
  exit 2
fi
mkdir -p "$cache"
exec 9>"$cache/.lock"
if ! flock -n 9; then
  # Said at once: the wait may be a root's whole making.
  # /proc/locks: "1: FLOCK ADVISORY WRITE PID MAJ:MIN:INODE 0 EOF".
  inode=$(stat -c %i "$cache/.lock")
  pid=$(awk -v inode="$inode" '$2 != "->" { split($6, id, ":"); if (id[3] == inode) { print $5; exit } }' /proc/locks 2>/dev/null || true)
  holder=""
  [ -z "$pid" ] || holder="process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo gone))"
  echo "waiting for the lock on $cache${holder:+, held by $holder}: another checkout is making or changing a root there" >&2
  flock 9
fi
# Another run may have made it while this one waited.
if [ -x "$root/usr/bin/cmake" ] && [ -x "$root/usr/bin/dh" ] && [ -e "$arm64_libc" ]; then
  echo "$root"
  exit 0
fi
if [ ! -x "$root/usr/bin/dh" ]; then
  rm -rf "$root.partial"
  echo "making a Debian $suite root in $root from $mirror (about two minutes and 2 GB, once)" >&2
  if ! debootstrap --variant=minbase \
    --include=g++,cmake,make,libgtest-dev,debhelper,dpkg-dev,g++-aarch64-linux-gnu "$suite" \
    "$root.partial" "$mirror" >"$cache/$suite.log" 2>&1; then
    rm -rf "$root.partial"
    echo "no Debian $suite root: debootstrap failed (see $cache/$suite.log)" >&2
    exit 2
  fi
  mv "$root.partial" "$root"
  echo "made the Debian $suite root: $(du -sh "$root" | cut -f1)" >&2
fi
# The ARM64 package's dependencies are read from ARM64's C library.
if [ ! -e "$arm64_libc" ]; then
  echo "adding ARM64's C library to the Debian $suite root (once)" >&2
  if ! chroot "$root" sh -c 'dpkg --add-architecture arm64 && apt-get update -q &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends libc6:arm64' \
      >>"$cache/$suite.log" 2>&1; then
    echo "no Debian $suite root: ARM64's C library could not be added (see $cache/$suite.log)" >&2
    exit 2
  fi
fi
echo "$root"
