#!/usr/bin/env bash
# Builds Corvella and starts it from the repository root, where its sample data lives.
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh
corvella_ensure_packages

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCORVELLA_BUILD_TESTS=OFF >/dev/null

# Without a display the window cannot open; the sample is drawn into an image instead.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cmake --build build/release --target corvella-render -j "$(nproc)"
    image=build/release/boxoffice2013.png
    build/release/app/corvella-render data/boxoffice2013.dat -o "$image"
    echo "No display: drew the sample with corvella-render into $(pwd)/$image"
    exit 0
fi

cmake --build build/release --target corvella -j "$(nproc)"
exec build/release/app/corvella "$@"
