#!/usr/bin/env bash
# Builds the benchmark optimised (with debug information, for profilers) and prints its table.
#   bench/run.sh [--runs N] [data set ...]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/ensure-packages.sh
corvella_ensure_packages

dir=build/bench
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLA_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target corvella_bench
"$dir/bench/corvella_bench" --data-dir "$dir/data" "$@"
