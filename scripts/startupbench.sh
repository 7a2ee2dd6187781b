#!/usr/bin/env bash
# Times the designer's start against a bare Qt MDI window opening the same SQLite file (the demo
# database), each from its start to its main window mapped, on an Xvfb display of its own with no
# window manager, alternating the two. Builds what it needs in build/ first.
#
#   bash scripts/startupbench.sh [RUNS]     (default 7; STARTUPBENCH_DISPLAY=N to use display :N)
#
# The designer runs from a scratch folder with the demo's users and password files, connected by
# the command line (argument 1 the database, 7 the protocol); arguments 8 and 9 are empty so that
# the start opens no report, as the bare window opens none.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-7}
cmake --build build --target tessary tessary_demo startup_bench startup_bare >/dev/null

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cp build/src/app/tessary build/src/app/*.lng "$work/"
cp -r build/src/app/Modelos "$work/"
for f in tessary.dat tessary.cds parametros.cds; do cp "build/demo/$f" "$work/"; done
db=build/demo/tessary-demo.db

# Xvfb takes the display number in STARTUPBENCH_DISPLAY (e.g. 81) when it is set, otherwise it picks
# a free display and writes its number to the pipe.
if [ -n "${STARTUPBENCH_DISPLAY:-}" ]; then
  number=$STARTUPBENCH_DISPLAY
  Xvfb ":$number" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done
  [ -e "/tmp/.X11-unix/X$number" ] || { echo "startupbench: Xvfb did not start on :$number" >&2; exit 1; }
else
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 20 number <&"$fd" || { echo "startupbench: Xvfb did not start" >&2; exit 1; }
fi
mkdir -m 700 "$work/runtime"
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb HOME="$work" XDG_RUNTIME_DIR="$work/runtime"
cd "$work"
"$OLDPWD/build/bench/startup_bench" "$runs" \
  "Bare MDI" "$OLDPWD/build/bench/startup_bare" "$OLDPWD/$db" -- \
  "Tessary Report Tool" "$work/tessary" "$OLDPWD/$db" X X X "$OLDPWD/build/demo/relatorios" X sqlite-3 "" ""
