#!/usr/bin/env bash
# Installs the Debian packages a fresh machine lacks. Safe to run again.
set -euo pipefail
packages=(cmake g++ make ninja-build libncurses-dev libpcre2-dev pkg-config libgtest-dev libgmock-dev
          libbenchmark-dev python3 tmux clang libclang-rt-dev clang-format binkd
          scdoc dpkg-dev lintian man-db bsdextrautils unzip zip strace
          ifgate crashmail locales)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
