#!/bin/sh
# version_test.sh VERSION SOURCE_DIR MANUAL_PAGE PROGRAM [LAUNCHER...]: the
# number in every text of the program that shows one (the `v` query, the
# banner, --version) is the project's version, and so are the manual
# page's and the Debian package's.
set -eu
version=$1 source=$2 manual=$3 program=$4
shift 4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$program" "$dir/"
set +e
printed=$("$@" "$dir/$(basename "$program")" all v /none |
  sed -n 's/^ *This is version \(.*\) of WEEKRUN.*/\1/p' | tr -d '\r')
set -e
[ "$printed" = "$version" ] || { echo "the program prints '$printed', the project is $version"; exit 1; }
set +e
banner=$("$@" "$dir/$(basename "$program")" | sed -n 's/^ *\* *version \([^ ]*\) *\*.*/\1/p' | tr -d '\r')
asked=$("$@" "$dir/$(basename "$program")" --version | tr -d '\r')
set -e
[ "$banner" = "$version" ] || { echo "the banner shows '$banner', the project is $version"; exit 1; }
[ "$asked" = "WEEKRUN version $version" ] || { echo "--version says '$asked'"; exit 1; }
grep -q "\"weekrun $version\"" "$manual" || { echo "the manual page is not at $version"; exit 1; }
packaged=$(sed -n '1s/^weekrun (\([^-)]*\).*/\1/p' "$source/debian/changelog")
[ "$packaged" = "$version" ] || { echo "debian/changelog is at $packaged, the project at $version"; exit 1; }
echo "version $version everywhere"
