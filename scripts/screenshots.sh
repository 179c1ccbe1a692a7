#!/usr/bin/env bash
# Renders the demo windows into docs/screenshots/ under a virtual X display (Xvfb), so that the
# pictures show the real style and fonts of an X desktop. Builds first when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VARNEL_BUILD_DIR:-build}"
if [ ! -x "$BUILD_DIR/tools/screenshots/varnel_screenshots" ]; then
  scripts/build.sh
fi
mkdir -p docs/screenshots
exec xvfb-run -a -s "-screen 0 1280x800x24" \
  env QT_QPA_PLATFORM=xcb "$BUILD_DIR/tools/screenshots/varnel_screenshots" docs/screenshots
