#!/usr/bin/env bash
# Installs the Debian packages the game needs that are not on the machine yet.
set -euo pipefail
packages=(build-essential cmake ninja-build ccache pkg-config g++
          libgtest-dev libgmock-dev googletest libbenchmark-dev nlohmann-json3-dev
          libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core libicu-dev
          libsqlite3-dev libsodium-dev libpq-dev postgresql libcpp-httplib-dev libssl-dev openssl libasio-dev
          clang libclang-rt-14-dev)
if [ "${1:-}" = "--window-test" ]; then packages+=(xvfb xauth imagemagick); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
