#!/usr/bin/env bash
# Builds Corvella and starts it from the repository root, where its sample data lives.
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh
corvella_ensure_packages

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Corvella needs a graphical display, but neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
    exit 1
fi

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCORVELLA_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target corvella -j "$(nproc)"
exec build/release/app/corvella "$@"
