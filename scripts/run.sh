#!/usr/bin/env bash
# Installs what is missing, builds and starts Varnel on the default data folder
# (data/ of this checkout unless a root folder is given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Only the program and the libraries it links: the tests and benchmarks wait for scripts/test.sh.
scripts/build.sh varnel
BUILD_DIR="${VARNEL_BUILD_DIR:-build}"
ROOT="${1:-$PWD/data}"
mkdir -p "$ROOT"
# Without a display (a server, a container) the program still prepares its data root.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then export QT_QPA_PLATFORM=offscreen; fi
exec "$BUILD_DIR/app/varnel/varnel" "$ROOT"
