#!/usr/bin/env bash
# Installs what is missing, builds the designer and every program it starts (build/, Release) and
# starts it. Extra arguments are passed on to the designer (README: the one-report start).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
# Configured once; later builds configure again by themselves when a CMakeLists.txt changed.
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
# The designer, the report agent that scheduled tasks start (TessaryReportAgente), the viewer of
# prepared reports (tessary-preview), and the demo.
cmake --build build --target tessary TessaryReportAgente tessary-preview tessary_demo -j "${TESSARY_JOBS:-$(nproc)}"

# The demo (build/demo/, made at build time): a start without arguments is the full designer. Its
# login form opens on the demo database with the settings file "tessary.ini" beside the program,
# which also names the demo's reports folder, so OK (or Enter) connects. The connection properties
# file "tessary.dat" and the users and administrator password files are read beside the program
# too. All are put there unless they exist.
demo="$PWD/build/demo"
for f in tessary.ini tessary.dat tessary.cds parametros.cds; do
  [ -e "build/src/app/$f" ] || cp "$demo/$f" "build/src/app/$f"
done

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display (DISPLAY or WAYLAND_DISPLAY is empty); start it from a desktop session," \
       "or under Xvfb: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
exec build/src/app/tessary "$@"
