#!/usr/bin/env bash
# Installs what is needed, checks the include order, builds, and runs every test;
# then the same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-includes.sh
jobs=$(nproc)
export VESTRA_WERROR=1
BUILD_DIR=build scripts/build.sh
ctest --test-dir build -j"$jobs" --output-on-failure
if [ "${VESTRA_SKIP_ASAN:-}" != 1 ]; then
  BUILD_DIR=build-asan BUILD_TYPE=Asan scripts/build.sh
  ctest --test-dir build-asan -j"$jobs" --output-on-failure
fi
# The fuzz targets, briefly, on their seed corpora (long runs: scripts/fuzz.sh).
if [ "${VESTRA_SKIP_FUZZ:-}" != 1 ]; then
  scripts/fuzz.sh --jobs "$jobs" 30
fi
