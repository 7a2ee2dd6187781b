#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tessary needs.
# Idempotent: when everything is already there it only runs one dpkg query.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-charts-dev libqscintilla2-qt6-dev
  qt6-translations-l10n
  libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-mysql libqt6sql6-odbc libqt6sql6-ibase
  libsqlite3-dev libzip-dev libjpeg-dev libzint-dev libxlsxwriter-dev libcurl4-openssl-dev libssl-dev
  libpoppler-qt6-dev poppler-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  sqlite3 postgresql firebird3.0-server firebird3.0-utils
  xvfb xauth fonts-dejavu-core libxcb1-dev
  openbox xdotool x11-utils scrot python3 python3-openpyxl
)

# One query for all of them: a start with nothing missing takes well under a second.
declare -A installed=()
while read -r name want ok state; do
  [ "$ok $state" = "ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  # Package scripts must not start services inside a build container.
  # The guard goes away again even when the install fails.
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
    $SUDO chmod +x /usr/sbin/policy-rc.d
    trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
  fi
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
