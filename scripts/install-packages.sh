#!/usr/bin/env bash
# Installs every package in scripts/packages.txt (as root, or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
mapfile -t packages < <(grep -v '^#' scripts/packages.txt | grep .)
$sudo apt-get update -q
# Wine's recommends are a desktop's worth of packages that console tests never use.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${packages[@]}"
