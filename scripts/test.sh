#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the release
# build, the same tests under AddressSanitizer and UBSan, a short run of each
# fuzz target, and the Windows build with its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make libgtest-dev libgmock-dev googletest faketime python3 clang
  libclang-rt-14-dev man-db groff-base g++-mingw-w64-x86-64 wine wine64)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -q
  # Wine's recommends are a desktop's worth of packages that console tests never use.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
build_and_test() {
  local dir=$1; shift
  echo "== $dir"
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

build_and_test build -DCMAKE_BUILD_TYPE=Release
build_and_test build-sanitize -DCMAKE_BUILD_TYPE=Debug -DWEEKRUN_SANITIZE=ON
build_and_test build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DWEEKRUN_FUZZ=ON -DWEEKRUN_TESTS=OFF \
  -DWEEKRUN_FUZZ_SECONDS="${WEEKRUN_FUZZ_SECONDS:-30}"

export WINEPREFIX="$PWD/build-windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
build_and_test build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
