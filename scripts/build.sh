#!/usr/bin/env bash
# Configures and builds into ${BUILD_DIR:-build} (build type ${BUILD_TYPE:-RelWithDebInfo});
# extra arguments are ninja targets. Uses ccache when it is installed; VESTRA_WERROR=1
# makes warnings in src/ and tools/ errors.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DVESTRA_WERROR="$([ "${VESTRA_WERROR:-}" = 1 ] && echo ON || echo OFF)" "${launcher[@]}" >/dev/null
ninja -C "$build_dir" "$@"
