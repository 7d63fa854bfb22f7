#!/usr/bin/env bash
# Installs the build's packages on a Debian machine, only those that are
# missing, with one package-list update before the first install.
set -euo pipefail
pkgs=(cmake ninja-build g++ clang libsdl2-dev libgtest-dev libbenchmark-dev zlib1g-dev libpng-dev ccache xvfb xauth imagemagick libosmesa6-dev espeak-ng libfreetype-dev fonts-dejavu-core "$@")
missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}" </dev/null
