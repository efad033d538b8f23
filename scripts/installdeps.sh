#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, but only those missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config python3
  libfltk1.3-dev libspdlog-dev libfmt-dev libpugixml-dev libzip-dev libssl-dev libicu-dev
  libpng-dev zlib1g-dev libgtest-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core tzdata xdg-utils
  clang-14 libfuzzer-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -q
  $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
