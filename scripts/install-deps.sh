#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12 packages).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev libboost-dev libssl-dev
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  unixodbc-dev odbc-mariadb tdsodbc mariadb-server mariadb-client
  libarchive-dev libarchive-tools zip libicu-dev
  qt6-base-dev fonts-wqy-microhei xvfb xauth xdotool
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
