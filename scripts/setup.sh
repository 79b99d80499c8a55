#!/usr/bin/env bash
# Installs what building and testing qlume needs on a Debian machine (run as root).
# Installs only what is missing, so a second run costs a few seconds.
#
# The Windows program is tested under Wine. Where the host runs 32-bit code,
# the shipped 32-bit exe runs under 32-bit Wine; where it runs none, 32-bit
# Wine cannot start, and a 64-bit build of the same source runs under wine64.
# Both compilers and wine64 are always installed, so the 64-bit path can be
# forced anywhere; 32-bit Wine only where it can run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

packages=(
  build-essential cmake python3 googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64
  faketime libfaketime crashmail groff-base dpkg-dev lintian
  clang libclang-rt-14-dev clang-format strace time util-linux
)
if bash "$here/host_runs_i386.sh"; then
  packages+=(wine wine32:i386 gcc-multilib)
fi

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
