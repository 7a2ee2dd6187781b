#!/usr/bin/env bash
# Times the designer's start against a bare Qt MDI window opening the same SQLite file (the demo
# database), each from its start to its main window mapped and to its event loop at rest (every
# window built and painted, nothing queued), on an Xvfb display of its own with no window manager,
# alternating the two. Builds what it needs in build/ first.
#
#   bash scripts/startupbench.sh [RUNS]     (default 7; STARTUPBENCH_DISPLAY=N to use display :N)
#   bash scripts/startupbench.sh --instructions
#                                           the same starts counted in instructions to rest by
#                                           callgrind, which a loaded machine does not disturb
#
# The designer runs from a scratch folder with the demo's users and password files, connected by
# the command line (argument 1 the database, 7 the protocol). Two starts are measured: the README's
# seven arguments, which open a new report with its property editor (the bare window then shows a
# maximized MDI child and a tool window of two property grids, "--report"), and nine arguments,
# the last two empty, which open no report, as the bare window opens none.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-7}
instructions=
if [ "$runs" = --instructions ]; then
  instructions=1
  command -v valgrind >/dev/null || { echo "startupbench: --instructions needs valgrind" >&2; exit 1; }
fi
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
root=$OLDPWD
bare=("$root/build/bench/startup_bare" "$root/$db")
seven=("$work/tessary" "$root/$db" X X X "$root/build/demo/relatorios" X sqlite-3)

# Instructions of one start to rest: the idle probe ends the process there.
count() {
  local out=$work/callgrind.out
  STARTUP_IDLE_EXIT=1 valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>&1 || true
  grep -h '^totals:\|^summary:' "$out" | head -1 | awk '{print $2}'
}

if [ -n "$instructions" ]; then
  report() {
    awk -v n="$1" -v b="$2" -v a="$3" 'BEGIN {
      printf "%s: to rest bare %.1fM, program %.1fM instructions, x%.2f\n", n, b / 1e6, a / 1e6, (b ? a / b : 0) }'
  }
  report "seven arguments (a new report and its property editor)" \
    "$(count "${bare[@]}" --report)" "$(count "${seven[@]}")"
  report "nine arguments (no report)" "$(count "${bare[@]}")" "$(count "${seven[@]}" "" "")"
  exit 0
fi

echo "== seven arguments: a new report and its property editor"
"$root/build/bench/startup_bench" "$runs" "Bare MDI" "${bare[@]}" --report -- "Tessary Report Tool" "${seven[@]}"
echo "== nine arguments: no report"
"$root/build/bench/startup_bench" "$runs" "Bare MDI" "${bare[@]}" -- "Tessary Report Tool" "${seven[@]}" "" ""
