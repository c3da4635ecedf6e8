#!/usr/bin/env bash
# Builds and runs the whole test suite headless; exits non-zero when anything fails.
#   ./test.sh              normal build, warnings are errors
#   ./test.sh --sanitize   the same tests under AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh
corvella_ensure_packages

config=(-DCMAKE_BUILD_TYPE=Debug -DCORVELLA_WERROR=ON)
dir=build/test
if [ "${1:-}" = "--sanitize" ]; then
    config+=(-DCORVELLA_SANITIZE=ON)
    dir=build/sanitize
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

cmake -S . -B "$dir" "${config[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
cd "$dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
