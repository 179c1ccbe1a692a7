#!/usr/bin/env bash
# Installs what is missing, builds from scratch if needed and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# CI builds without debug information (Release: the same -O2, no -g), a third less to compile
# and link; a developer's build keeps it unless VARNEL_BUILD_TYPE says otherwise.
if [ "${CI:-}" = true ]; then export VARNEL_BUILD_TYPE="${VARNEL_BUILD_TYPE:-Release}"; fi
scripts/build.sh
BUILD_DIR="${VARNEL_BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 900
