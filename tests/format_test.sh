#!/bin/sh
# format_test.sh SOURCE_DIR: every C and C++ file is as clang-format, with
# the project's .clang-format, would write it.
set -eu
cd "$1"
if [ -d .git ] || git rev-parse --git-dir >/dev/null 2>&1; then
  files=$(git ls-files '*.cc' '*.h' '*.c')
else
  files=$(find . -path './build*' -prune -o -path './obj-*' -prune -o -path './debian' -prune -o \
    \( -name '*.cc' -o -name '*.h' -o -name '*.c' \) -print)
fi
# shellcheck disable=SC2086
clang-format --dry-run --Werror $files
echo "$(echo "$files" | wc -l) files formatted"
