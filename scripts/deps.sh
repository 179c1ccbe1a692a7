#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: when everything is present it only asks dpkg and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-svg-dev libgl-dev
  libicu-dev libsqlite3-dev libzip-dev libsodium-dev
  # pxlib decrypts password-protected Paradox tables (and reads tables back in the tests).
  pxlib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  xdg-utils
  # Qt's own texts in Czech (the standard buttons, the file dialog).
  qt6-translations-l10n
  # unrtf checks the RTF the viewers write, in tests.
  unrtf
  # The reports: Excel export, the PDF oracle of the tests (pdftotext, pdfinfo), and fonts of
  # equal metrics on every machine ("Arial", "Times New Roman").
  libxlsxwriter-dev poppler-utils fonts-liberation2
  # The EAN bar codes of the report printables.
  libzint-dev
  # The pictures of the commands (tool bars, menus): the freedesktop icon theme.
  adwaita-icon-theme
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Instaluji balíčky: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
