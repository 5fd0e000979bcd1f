#!/usr/bin/env bash
# Builds the fuzz targets with clang (every library they link instrumented) and
# runs each for SECONDS (default 600) on its seed corpus in fuzz/corpus/<target>.
# Prints per target the edges reached and whether it found a fault; exits 1 when
# any did. New inputs go to a scratch folder, never into fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTRA_FUZZ=ON \
  -DBUILD_TESTING=OFF -DVESTRA_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
ninja -C "$build_dir" vestra_fuzz >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
for target in "$build_dir"/fuzz/*_fuzz; do
  name=$(basename "$target")
  mkdir -p "$scratch/$name" "fuzz/corpus/$name"
  log="$scratch/$name.log"
  if (cd "$scratch" && "$OLDPWD/$target" -max_total_time="$seconds" -print_final_stats=1 \
        "$scratch/$name" "$OLDPWD/fuzz/corpus/$name" >"$log" 2>&1); then
    verdict="no fault"
  else
    verdict="FAULT (see below)"
    failed=1
  fi
  edges=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | grep -oE '[0-9]+' || echo 0)
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo 0)
  printf '%-28s edges %6s  runs %9s  %s\n' "$name" "$edges" "$runs" "$verdict"
  if [ "$verdict" != "no fault" ]; then tail -n 40 "$log"; fi
done
exit "$failed"
