#!/usr/bin/env bash
# Configures and builds into ${BUILD_DIR:-build} (build type ${BUILD_TYPE:-RelWithDebInfo}).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
ninja -C "$build_dir"
