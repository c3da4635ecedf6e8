#!/usr/bin/env bash
# Builds both programs, installs them into build/install/bin (the folder README's command-line
# examples expect on the PATH) and starts Corvella from the repository root, where its sample
# data lives.
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh
corvella_ensure_packages

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCORVELLA_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target corvella corvella-render -j "$(nproc)"
cmake --install build/release --prefix build/install >/dev/null
bin=build/install/bin
echo "Installed corvella and corvella-render into $(pwd)/$bin"

# Without a display the window cannot open; the sample is drawn into an image instead.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    image=build/release/boxoffice2013.png
    "$bin/corvella-render" data/boxoffice2013.dat -o "$image"
    echo "No display: drew the sample with corvella-render into $(pwd)/$image"
    exit 0
fi

exec "$bin/corvella" "$@"
