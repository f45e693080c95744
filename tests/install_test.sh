#!/usr/bin/env bash
# install_test.sh BUILD_DIR SOURCE_DIR: installs into a temporary prefix and checks that the installed program runs
# and that its manual page renders without warnings.
set -euo pipefail
build_dir=$1  # and $2, the source, whose project() names the version
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/weekrun"
test -f "$prefix/share/man/man1/weekrun.1"

set +e
out=$("$prefix/bin/weekrun" --help)
status=$?
set -e
[ "$status" = 0 ] || { echo "weekrun --help ended with $status"; exit 1; }
grep -q "^Usage: weekrun \[--quiet\] day number" <<<"$out"
[ ! -e "$prefix/bin/weekrun.DAT" ] || { echo "--help wrote a data file"; exit 1; }

version=$(sed -n 's/^project(weekrun VERSION \([0-9.]*\).*/\1/p' "$2/CMakeLists.txt")
[ "$("$prefix/bin/weekrun" --version)" = "WEEKRUN version $version" ] || { echo "--version"; exit 1; }
[ ! -e "$prefix/bin/weekrun.DAT" ] || { echo "--version wrote a data file"; exit 1; }

"$prefix/bin/weekrun" any 0 /none true >/dev/null
test -f "$prefix/bin/weekrun.DAT"

warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/weekrun.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man warnings: $warnings"; exit 1; }
page=$(MANWIDTH=80 man -l "$prefix/share/man/man1/weekrun.1")
for part in "EXIT STATUS" "FILES" "SEE ALSO" "--check" "/usr/share/doc/weekrun/examples/" \
  "ExecCondition="; do
  grep -qF -- "$part" <<<"$page" || { echo "the manual page lacks $part"; exit 1; }
done
echo "installed and rendered"
