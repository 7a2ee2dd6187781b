#!/usr/bin/env bash
# Installs what is missing, builds the designer (build/, Release) and starts it.
# Extra arguments are passed on to the designer.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target tessary -j "${TESSARY_JOBS:-$(nproc)}"

# Connection arguments of the demo database (host, protocol, database, user, port, password) go here
# once the demo database exists; until then the designer starts without arguments.
demo_args=()

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display (DISPLAY or WAYLAND_DISPLAY is empty); start it from a desktop session," \
       "or under Xvfb: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
exec build/src/app/tessary "${demo_args[@]}" "$@"
