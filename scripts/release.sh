#!/usr/bin/env bash
# Builds every package from a clean tree of the last commit into dist/ and
# prints what it made: the Debian package (and its ARM64 build where the
# cross compiler is installed), a static archive for any Linux on x86-64 and
# on ARM64, the Windows zip and the FreeDOS package.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
version=$(sed -n 's/^project(weekrun VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=$root/dist
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$dist"
mkdir -p "$dist"

# A clean tree: what is committed, nothing built or left over.
git archive --format=tar --prefix=weekrun-"$version"/ HEAD | tar -x -C "$work"
src=$work/weekrun-$version
jobs=$(nproc)

crlf() { sed 's/\r*$/\r/' "$1" > "$2"; }

# Built in a Debian 11 root, so that the package depends on no C library
# newer than Debian 11's (2.31): one package serves Debian 11 and later,
# Ubuntu 20.04 and later and Raspberry Pi OS bullseye and later. The tests
# ran in the test command (its Debian 11 stage builds with this toolchain).
echo "== Debian package, in a Debian 11 root"
root=$(bash scripts/debian/root.sh bullseye) ||
  { echo "no Debian 11 root to build the package in (see above)"; exit 1; }
# A folder of this build's own: another checkout may build in the same root.
deb=$(mktemp -d "$root/weekrun-deb.XXXXXX")
trap 'rm -rf "$work" "$deb"' EXIT
cp -a "$src" "$deb/"
in_root() {
  unshare -m sh -c "mount -t proc proc '$root/proc' && chroot '$root' sh -c \"cd /${deb#"$root"/}/weekrun-$version && $1\""
}
# -d: the root holds what the build needs, without build-essential itself.
in_root "DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck dpkg-buildpackage -us -uc -b -d" >"$work/deb.log" 2>&1 ||
  { tail -40 "$work/deb.log"; exit 1; }
echo "== Debian package for ARM64, in the same root"
# The cross compiler is all it needs (-d: no check for a cross tool chain
# package); the tests run under qemu in the project's test command.
in_root "DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck dpkg-buildpackage -aarm64 -us -uc -b -d" \
  >"$work/deb-arm64.log" 2>&1 || { tail -40 "$work/deb-arm64.log"; exit 1; }
cp "$deb"/weekrun_"$version"-*_*.deb "$work"/
cp "$work"/weekrun_"$version"-*_*.deb "$dist"/

# One program per processor that runs on every distribution: statically
# linked and stripped, with its manual page, the README, the licence and the
# examples.
static_archive() {
  local arch=$1 strip=$2; shift 2
  echo "== static archive for Linux on $arch"
  cmake -S "$src" -B "$work/static-$arch" -DCMAKE_BUILD_TYPE=Release -DWEEKRUN_STATIC=ON \
    -DWEEKRUN_TESTS=OFF "$@" >/dev/null
  cmake --build "$work/static-$arch" -j"$jobs" >/dev/null
  local folder=$work/static-$arch-tree/weekrun-$version
  mkdir -p "$folder"
  "$strip" -o "$folder/weekrun" "$work/static-$arch/weekrun"
  cp "$work/static-$arch/weekrun.1" "$src/README.md" "$src/LICENSE" "$folder/"
  cp -r "$src/examples" "$folder/"
  mkdir -p "$folder/doc"
  cp "$src"/doc/*.md "$folder/doc/"  # the Windows and DOS READMEs go with their own packages
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$(git log -1 --format=%ct HEAD)" \
    -C "$work/static-$arch-tree" -czf "$dist/weekrun-$version-linux-$arch.tar.gz" "weekrun-$version"
}
static_archive x86_64 strip
if command -v aarch64-linux-gnu-g++ >/dev/null; then
  static_archive aarch64 aarch64-linux-gnu-strip -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
fi

echo "== Windows zip"
cmake -S "$src" -B "$work/windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DWEEKRUN_TESTS=OFF >/dev/null
cmake --build "$work/windows" -j"$jobs" >/dev/null
folder=$work/zip/weekrun-$version
mkdir -p "$folder/examples"
cp "$work/windows/weekrun.exe" "$folder/"
sed "s/@VERSION@/$version/g" "$src/doc/README-windows.txt" | crlf /dev/stdin "$folder/README.txt"
crlf "$src/README.md" "$folder/README.md"
crlf "$src/LICENSE" "$folder/LICENSE.txt"
for script in "$src"/examples/windows/*.cmd; do crlf "$script" "$folder/examples/$(basename "$script")"; done
(cd "$work/zip" && zip -qrX "$dist/weekrun-$version-windows-x86_64.zip" "weekrun-$version")

echo "== FreeDOS package"
cmake -S "$src" -B "$work/dos" -DCMAKE_TOOLCHAIN_FILE=cmake/dos-i386.cmake -DWEEKRUN_TESTS=OFF >/dev/null
cmake --build "$work/dos" >/dev/null
package=$work/freedos
mkdir -p "$package/APPINFO" "$package/BIN" "$package/DOC/WEEKRUN"
cp "$work/dos/WEEKRUN.COM" "$package/BIN/"
sed "s/@VERSION@/$version/g" "$src/doc/README-dos.txt" | crlf /dev/stdin "$package/DOC/WEEKRUN/README.TXT"
crlf "$src/LICENSE" "$package/DOC/WEEKRUN/LICENSE.TXT"
crlf "$src/examples/dos/AUTOEXEC.BAT" "$package/DOC/WEEKRUN/AUTOEXEC.BAT"
entered=$(git log -1 --format=%cs HEAD)
crlf /dev/stdin "$package/APPINFO/WEEKRUN.LSM" <<LSM
Begin3
Title:          WEEKRUN
Version:        $version
Entered-date:   $entered
Description:    Runs a command at boot on chosen days, once a day, outside set hours
Summary:        Runs a command from AUTOEXEC.BAT on chosen days and hours
Keywords:       autoexec, boot, schedule, weekday, startup
Author:         The WEEKRUN authors
Maintained-by:  The WEEKRUN authors
Platforms:      DOS (a 386 or later, DOS 3.3 or later)
Copying-policy: MIT
End
LSM
(cd "$package" && zip -qrX "$dist/WEEKRUN.ZIP" APPINFO BIN DOC)

echo "== made in dist/"
(cd "$dist" && ls -l)
