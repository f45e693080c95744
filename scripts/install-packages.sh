#!/usr/bin/env bash
# Installs every package in scripts/packages.txt (as root, or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
mapfile -t packages < <(grep -v '^#' scripts/packages.txt | grep .)
# The ARM64 tests preload faketime's ARM64 build, which comes through multiarch.
dpkg --print-foreign-architectures | grep -qx arm64 || $sudo dpkg --add-architecture arm64
$sudo apt-get update -q
# Wine's recommends are a desktop's worth of packages that console tests never use.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${packages[@]}"
