#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time, starting from the
# seed corpus in fuzz/corpus/. Fails on any crash, sanitizer report, failed check, or an input
# that takes longer than 10 s.
#   fuzz/run.sh                  every target for 60 s
#   FUZZ_SECONDS=3600 fuzz/run.sh fuzz_pipeline     one target for an hour
# Inputs that fail are written to build/fuzz/findings/; new corpus entries to build/fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/ensure-packages.sh
corvella_ensure_packages
corvella_ensure_packages "${corvella_fuzz_packages[@]}"

seconds=${FUZZ_SECONDS:-60}
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_loader fuzz_tablereader fuzz_pipeline)
declare -A largest=([fuzz_loader]=4096 [fuzz_tablereader]=4096 [fuzz_pipeline]=1024)

dir=build/fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVELLA_FUZZ=ON -DCORVELLA_BUILD_TESTS=OFF -DCORVELLA_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"

# Qt keeps its global objects to the end of the process, which a leak check would report.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The targets hand every input to the loader as a file; in memory that costs far less.
[ -w /dev/shm ] && export TMPDIR=/dev/shm
summary=()
for target in "${targets[@]}"; do
    corpus="$dir/corpus/${target#fuzz_}"
    findings="$dir/findings/$target/"
    mkdir -p "$corpus" "$findings"
    log="$dir/$target.log"
    echo "Fuzzing $target for $seconds s"
    if ! "$dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
        -max_len="${largest[$target]}" -print_final_stats=1 -artifact_prefix="$findings" \
        "$corpus" "fuzz/corpus/${target#fuzz_}" >"$log" 2>&1; then
        tail -n 60 "$log" >&2
        echo "$target failed; the input is in $findings" >&2
        exit 1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    summary+=("$target: $runs executions, $speed per second")
done
printf '%s\n' "${summary[@]}"
