#!/usr/bin/env bash
# Installs what building and testing qlume needs on a Debian machine (run as root).
# Installs only what is missing, so a second run costs a few seconds.
set -euo pipefail

packages=(
  build-essential cmake python3 googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-i686 wine wine32:i386 gcc-multilib
  faketime libfaketime crashmail
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages (${missing[*]}); run as root to install them" >&2
  exit 1
fi
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
