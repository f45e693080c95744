#!/usr/bin/env bash
# Where GoogleTest and faketime are missing, the checks that need neither
# are still registered, and the configure notice names what is left out.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$source_dir" -B "$work" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DFAKETIME=FAKETIME-NOTFOUND >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
fail=0
for notice in "GoogleTest not found: the unit tests are left out" \
  "python3 or faketime missing: the end-to-end suites are left out"; do
  grep -qF "$notice" "$work/configure.log" || { echo "no notice: $notice"; fail=1; }
done
listed=$(ctest --test-dir "$work" -N)
for name in docs version layering stages debian_mirror install; do
  grep -qE "Test +#[0-9]+: $name\$" <<<"$listed" || { echo "not registered: $name"; fail=1; }
done
for name in end_to_end check; do
  if grep -qE "Test +#[0-9]+: $name\$" <<<"$listed"; then echo "registered: $name"; fail=1; fi
done
exit $fail
