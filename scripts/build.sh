#!/usr/bin/env bash
# Configures and builds into build/ (or $VARNEL_BUILD_DIR): everything, or only the targets given
# as arguments (and what they need).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VARNEL_BUILD_DIR:-build}"
# ccache shares objects between checkouts in different folders (CI clones afresh).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Precompiled headers are cacheable only when ccache may ignore their time stamps.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# Release (-O2, no debug information) unless VARNEL_BUILD_TYPE asks for another (RelWithDebInfo
# for a debugger): a third less to compile and link, and one build for the program and the tests.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${VARNEL_BUILD_TYPE:-Release}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" --parallel "${VARNEL_JOBS:-$(nproc)}" "${targets[@]}"
