#!/usr/bin/env bash
# Installs what is missing, builds the designer (build/, Release) and starts it.
# Extra arguments are passed on to the designer.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target tessary tessary_demo -j "${TESSARY_JOBS:-$(nproc)}"

# The demo database (build/demo/, made at build time): the seven connection arguments database, user,
# password, host, reports folder, port and protocol, so a new report opens at once, connected. "X"
# keeps the stored host and port and leaves user and password empty, which SQLite does not use; "@"
# in the database argument stands for a blank. A start with arguments reads the connection properties
# file "tessary.dat" beside the executable, and the users and administrator password files there
# (no data folder is set): the demo's are put there unless they exist.
demo="$PWD/build/demo"
for f in tessary.dat tessary.cds parametros.cds; do
  [ -e "build/src/app/$f" ] || cp "$demo/$f" "build/src/app/$f"
done
demo_args=("${demo// /@}/tessary-demo.db" X X X "$demo/relatorios" X sqlite-3)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display (DISPLAY or WAYLAND_DISPLAY is empty); start it from a desktop session," \
       "or under Xvfb: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
exec build/src/app/tessary "${demo_args[@]}" "$@"
