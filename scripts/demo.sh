#!/usr/bin/env bash
# Builds qlume, the Linux program, and posts the bundled sample text as echomail
# into demo/out/, then lists the packet it wrote. The state file goes into
# demo/state/ (XDG_STATE_HOME), so the demo leaves nothing in your home folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QLUME_BUILD_DIR:-$top/build}

bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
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
