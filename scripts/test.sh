#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the release
# build, the same tests under AddressSanitizer and UBSan, a short run of each
# fuzz target, the Windows build with its tests under Wine, the ARM64 build
# with its tests under qemu, and WEEKRUN.COM with its tests under DOSBox.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
while read -r p; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done < <(grep -v '^#' scripts/packages.txt | grep .)
[ ${#missing[@]} -eq 0 ] || bash scripts/install-packages.sh

jobs=$(nproc)
build_and_test() {
  local dir=$1; shift
  echo "== $dir"
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

# CI turns every warning into an error (WEEKRUN_WERROR=ON).
werror=-DWEEKRUN_WERROR=${WEEKRUN_WERROR:-OFF}

build_and_test build -DCMAKE_BUILD_TYPE=Release "$werror"
build_and_test build-sanitize -DCMAKE_BUILD_TYPE=Debug -DWEEKRUN_SANITIZE=ON
build_and_test build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DWEEKRUN_FUZZ=ON -DWEEKRUN_TESTS=OFF \
  -DWEEKRUN_FUZZ_SECONDS="${WEEKRUN_FUZZ_SECONDS:-30}"

export WINEPREFIX="$PWD/build-windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
build_and_test build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake "$werror"

build_and_test build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake "$werror"
file build-arm64/weekrun | grep -q "ARM aarch64"

build_and_test build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos-i386.cmake
