#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test the project.
# Idempotent: when every package is present it prints nothing and changes nothing.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config clang-format
  qtbase5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n
  libgtest-dev libgmock-dev libbenchmark-dev libxxhash-dev python3
  xvfb xauth fonts-dejavu-core openbox
  clang libclang-rt-14-dev lld
  chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
