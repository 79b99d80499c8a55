#!/usr/bin/env bash
# Builds qlume, the Linux program, and posts the bundled sample text as echomail
# into demo/out/, then lists the packet it wrote. The state file goes into
# demo/state/ (XDG_STATE_HOME), so the demo leaves nothing in your home folder.
#
# It needs a C++ compiler, make, CMake and python3 (for the listing), nothing
# else: where one is missing it says so and installs just that (as root, with
# apt-get). The tests and their tools are scripts/test.sh's business, so the
# build leaves them out and has a folder of its own, build-demo/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QLUME_BUILD_DIR:-$top/build-demo}

missing=()
command -v c++ >/dev/null 2>&1 || missing+=(g++)
command -v make >/dev/null 2>&1 || missing+=(make)
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
command -v python3 >/dev/null 2>&1 || missing+=(python3-minimal)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "demo: ${missing[*]} missing; run as root to have them installed, or install them yourself" >&2
    exit 1
  fi
  echo "demo: installing ${missing[*]} with apt-get (needed to build qlume)"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQLUME_TESTS=OFF -DQLUME_W32=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target qlume

demo=$top/demo
rm -rf "$demo" && mkdir -p "$demo/bin" "$demo/out"
cp "$build/src/qlume" "$demo/bin/qlume"
cp "$top/samples/welcome.txt" "$demo/"
cd "$demo"
status=0
# The shell's quotes keep "Demo Sysop" and the origin text in one parameter each;
# -T names the tossing node, so a tosser that checks a packet's address takes it.
XDG_STATE_HOME="$demo/state" ./bin/qlume welcome.txt 00000001.pkt -AQLUME.TEST,out \
  -F"Demo Sysop",2:5020/1.7,2:5020/1 -T,2:5020/1 -SWelcome -O"Q-Lume demo station" || status=$?
echo "exit code: $status"
python3 "$top/scripts/show_packet.py" out/*.pkt
