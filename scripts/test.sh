#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test, each stage even
# when an earlier one failed, and ends with a summary: the release build,
# the same tests under AddressSanitizer and UBSan, a short run of each fuzz
# target, the Windows build with its tests under Wine, the ARM64 build with
# its tests under qemu, WEEKRUN.COM with its tests under DOSBox, and the
# unit tests built with the oldest and newest Debian's toolchains.
set -uo pipefail
cd "$(dirname "$0")/.."

echo "weekrun tests: first the packages that are missing (scripts/packages/needed.txt), then about 10 minutes on 2 cores"
bash scripts/packages/install.sh || { echo "FAILED: installing the packages"; exit 1; }

jobs=$(nproc)
source scripts/stages/stages.sh

build_and_test() {
  local dir=$1; shift
  mkdir -p "$dir"
  cmake -S . -B "$dir" "$@" >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; return 1; }
  grep -E "left out|not found" "$dir/configure.log" || true
  cmake --build "$dir" -j"$jobs" || return 1
  echo "-- running the tests; the longest suites take up to a minute or two before they report"
  local rc=0
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" || rc=1
  note_skips "$dir"  # what a suite skipped, whole or in part, and why
  return $rc
}

# CI turns every warning into an error (WEEKRUN_WERROR=ON).
werror=-DWEEKRUN_WERROR=${WEEKRUN_WERROR:-OFF}

stage "release build" build_and_test build -DCMAKE_BUILD_TYPE=Release "$werror"
stage "AddressSanitizer and UBSan" build_and_test build-sanitize -DCMAKE_BUILD_TYPE=Debug \
  -DWEEKRUN_SANITIZE=ON
echo "-- the fuzz targets run ${WEEKRUN_FUZZ_SECONDS:-30} s each"
stage "fuzz targets" build_and_test build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DWEEKRUN_FUZZ=ON \
  -DWEEKRUN_TESTS=OFF -DWEEKRUN_FUZZ_SECONDS="${WEEKRUN_FUZZ_SECONDS:-30}"

export WINEPREFIX="$PWD/build-windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
windows() {
  mkdir -p build-windows
  if [ ! -d "$WINEPREFIX" ]; then
    echo "-- making a Wine prefix (about 20 s, once)"
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w  # until the prefix is whole: a test started sooner can fail at once
  fi
  build_and_test build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake "$werror"
}
stage "Windows build under Wine" windows

arm64() {
  build_and_test build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake "$werror" &&
    file build-arm64/weekrun | grep -q "ARM aarch64"
}
stage "ARM64 build under qemu" arm64

stage "WEEKRUN.COM under DOSBox" build_and_test build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos-i386.cmake

stage "Debian 11 toolchain (g++ 10)" bash scripts/debian/toolchains.sh bullseye
stage "Debian 13 toolchain (g++ 14)" bash scripts/debian/toolchains.sh trixie

print_summary
exit $failed
