#!/usr/bin/env bash
# Installs every package in scripts/packages/needed.txt (as root, or with sudo),
# first waiting for any other package manager that holds the package locks.
set -euo pipefail
cd "$(dirname "$0")/../.."
sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
mapfile -t packages < <(grep -v '^#' scripts/packages/needed.txt | grep .)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
arm64=no
dpkg --print-foreign-architectures | grep -qx arm64 || arm64=yes
if [ ${#missing[@]} -eq 0 ] && [ $arm64 = no ]; then
  exit 0
fi
echo "installing ${#missing[@]} packages: ${missing[*]}"
[ $arm64 = no ] || echo "and adding the arm64 architecture, for faketime's ARM64 build"
echo "(about 5 minutes on a fresh machine)"
bash scripts/packages/wait-for-locks.sh
# The ARM64 tests preload faketime's ARM64 build, which comes through multiarch.
[ $arm64 = no ] || $sudo dpkg --add-architecture arm64
$sudo apt-get -o DPkg::Lock::Timeout=600 update -q
# Wine's recommends are a desktop's worth of packages that console tests never use.
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q \
  --no-install-recommends "${packages[@]}"
