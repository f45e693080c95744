#!/usr/bin/env bash
# mirror.sh [APT_DIR]: prints the Debian mirror this machine installs
# from, read from APT_DIR (default /etc/apt) in either form of sources:
# one-line entries in sources.list and sources.list.d/*.list, and the deb822
# entries ("URIs:") in sources.list.d/*.sources that Debian 12 and later
# install. $WEEKRUN_DEBIAN_MIRROR, where set, is the answer. Ends 2 with a
# one-line notice where none is found.
set -uo pipefail
if [ -n "${WEEKRUN_DEBIAN_MIRROR:-}" ]; then
  echo "$WEEKRUN_DEBIAN_MIRROR"
  exit 0
fi
apt=${1:-/etc/apt}
files=()
for f in "$apt/sources.list" "$apt"/sources.list.d/*.list "$apt"/sources.list.d/*.sources; do
  [ -f "$f" ] && files+=("$f")
done
mirror=""
if [ ${#files[@]} -gt 0 ]; then
  # A URI whose path ends in /debian: not debian-security, not a snapshot.
  mirror=$(sed -n -E \
    -e 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([a-z]+:\/\/[^[:space:]]*\/debian)\/?[[:space:]].*/\2/p' \
    -e 's/^[[:space:]]*URIs:(.*[[:space:]])?([a-z]+:\/\/[^[:space:]]*\/debian)\/?([[:space:]].*)?$/\2/p' \
    "${files[@]}" | head -1)
fi
if [ -z "$mirror" ]; then
  echo "no Debian mirror in $apt's sources (set WEEKRUN_DEBIAN_MIRROR)" >&2
  exit 2
fi
echo "$mirror"
