#!/bin/bash
# debian_mirror_test.sh SOURCE_DIR: the mirror is found in either form of
# apt's sources, and none found is a one-line failure, never a silent one.
set -u
script="$1/scripts/debian/mirror.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
status=0
expect() {  # NAME WANTED_STATUS WANTED_OUTPUT
  local out rc
  out=$(bash "$script" "$dir/$1" 2>"$dir/err")
  rc=$?
  if [ "$rc" != "$2" ] || [ "$out" != "$3" ]; then
    echo "FAILED $1: ended $rc with '$out' ($(cat "$dir/err")), wanted $2 with '$3'"
    status=1
  elif [ "$rc" != 0 ] && [ "$(wc -l <"$dir/err")" != 1 ]; then
    echo "FAILED $1: no one-line reason: $(cat "$dir/err")"
    status=1
  else
    echo "ok $1"
  fi
}
mkdir -p "$dir/one-line/sources.list.d" "$dir/deb822/sources.list.d" "$dir/none/sources.list.d" \
  "$dir/options/sources.list.d"
printf '%s\n' '# deb http://old.example/debian bullseye main' \
  'deb http://deb.debian.org/debian-security bookworm-security main' \
  'deb http://ftp.example.org/debian/ bookworm main' >"$dir/one-line/sources.list"
printf '%s\n' 'Types: deb' '# http://snapshot.debian.org/archive/debian/20250520T000000Z' \
  'URIs: http://deb.example.net/debian' 'Suites: bookworm' '' 'Types: deb' \
  'URIs: http://deb.example.net/debian-security' 'Suites: bookworm-security' \
  >"$dir/deb822/sources.list.d/debian.sources"
printf '%s\n' 'deb [arch=amd64 signed-by=/k.gpg] https://mirror.example/debian trixie main' \
  >"$dir/options/sources.list.d/extra.list"
printf '%s\n' 'deb http://deb.example.com/ubuntu jammy main' >"$dir/none/sources.list"
expect one-line 0 http://ftp.example.org/debian
expect deb822 0 http://deb.example.net/debian
expect options 0 https://mirror.example/debian
expect none 2 ""
expect missing 2 ""
WEEKRUN_DEBIAN_MIRROR=http://told.example/debian expect none 0 http://told.example/debian
exit $status
