#!/usr/bin/env bash
# Builds the fuzz targets with clang (every library they link instrumented) and
# runs each for SECONDS (default 600) on its seed corpus in fuzz/corpus/<target>,
# JOBS of them side by side (default 1). Prints per target the edges reached and
# whether it found a fault; exits 1 when any did. New inputs go to a scratch
# folder, never into fuzz/corpus; an input that fails is kept in
# BUILD/fuzz/faults/.
#   scripts/fuzz.sh [--jobs JOBS] [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=1
if [ "${1:-}" = --jobs ]; then jobs=$2; shift 2; fi
seconds=${1:-600}
shift $(($# > 0 ? 1 : 0))
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTRA_FUZZ=ON \
  -DBUILD_TESTING=OFF -DVESTRA_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
ninja -C "$build_dir" vestra_fuzz >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for target in "$build_dir"/fuzz/*_fuzz; do targets+=("$(basename "$target")"); done
fi
for name in "${targets[@]}"; do
  if [ ! -x "$build_dir/fuzz/$name" ]; then echo "fuzz.sh: no target $name" >&2; exit 2; fi
done
faults="$PWD/$build_dir/fuzz/faults"
mkdir -p "$faults"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One target: its log in $scratch/NAME.log, its exit status in $scratch/NAME.status.
run_target() {
  local name=$1 status=0
  mkdir -p "$scratch/$name" "fuzz/corpus/$name"
  (cd "$scratch" && "$OLDPWD/$build_dir/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 \
     -artifact_prefix="$faults/$name-" "$scratch/$name" "$OLDPWD/fuzz/corpus/$name" >"$scratch/$name.log" 2>&1) || status=$?
  echo "$status" >"$scratch/$name.status"
}

for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$name" &
done
wait

failed=0
for name in "${targets[@]}"; do
  log="$scratch/$name.log"
  edges=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | grep -oE '[0-9]+' || echo 0)
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo 0)
  if [ "$(cat "$scratch/$name.status")" = 0 ]; then verdict="no fault"; else verdict="FAULT (see below)"; failed=1; fi
  printf '%-28s edges %6s  runs %9s  %s\n' "$name" "$edges" "$runs" "$verdict"
done
for name in "${targets[@]}"; do
  if [ "$(cat "$scratch/$name.status")" != 0 ]; then
    echo "--- $name"
    tail -n 40 "$scratch/$name.log"
  fi
done
exit "$failed"
