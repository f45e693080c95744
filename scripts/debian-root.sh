#!/usr/bin/env bash
# debian-root.sh SUITE: prints the path of a minimal Debian SUITE root with
# the toolchain the tests build with (g++, CMake, GoogleTest), made once
# with debootstrap from this machine's own Debian mirror and kept in
# $WEEKRUN_ROOTS (default /var/cache/weekrun-roots) for the next run. Ends 2
# with a one-line notice on standard error where no root can be made.
set -euo pipefail
suite=$1
cache=${WEEKRUN_ROOTS:-/var/cache/weekrun-roots}
root=$cache/$suite
if [ -x "$root/usr/bin/cmake" ]; then
  echo "$root"
  exit 0
fi
if [ "$(id -u)" != 0 ] || ! command -v debootstrap >/dev/null; then
  echo "no Debian $suite root: making one needs root and debootstrap" >&2
  exit 2
fi
# The mirror this machine installs from, in either form of sources.
if ! mirror=$(bash "$(dirname "$0")/debian-mirror.sh"); then
  echo "no Debian $suite root: no mirror to make it from" >&2
  exit 2
fi
mkdir -p "$cache"
rm -rf "$root.partial"
echo "making a Debian $suite root from $mirror (about a minute, once)" >&2
if ! debootstrap --variant=minbase --include=g++,cmake,make,libgtest-dev "$suite" \
  "$root.partial" "$mirror" >"$cache/$suite.log" 2>&1; then
  rm -rf "$root.partial"
  echo "no Debian $suite root: debootstrap failed (see $cache/$suite.log)" >&2
  exit 2
fi
mv "$root.partial" "$root"
echo "$root"
