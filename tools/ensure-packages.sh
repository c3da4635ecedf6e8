#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing. Sourced by run.sh and test.sh.
# poppler-utils (pdfinfo, pdftotext, pdftoppm) and librsvg2-bin (rsvg-convert) let the tests read
# exported PDF and SVG documents back and see them as those renderers draw them.
# libisal-dev (ISA-L) compresses the exported PNG files; pkgconf finds it for CMake.
corvella_packages=(cmake g++ make pkgconf qtbase5-dev qtbase5-dev-tools libqt5svg5-dev libisal-dev
    fonts-dejavu-core poppler-utils librsvg2-bin)
# Only for the fuzz targets (fuzz/run.sh): clang and its fuzzer and sanitizer runtimes.
corvella_fuzz_packages=(clang-14 libclang-rt-14-dev)

# Installs the build's packages, or the packages named as arguments.
corvella_ensure_packages() {
    local wanted=("${corvella_packages[@]}")
    [ $# -gt 0 ] && wanted=("$@")
    local missing=() pkg
    for pkg in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing missing packages: ${missing[*]}"
    local apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            apt=(sudo env DEBIAN_FRONTEND=noninteractive apt-get)
        else
            apt=()
        fi
    fi
    if [ ${#apt[@]} -eq 0 ] \
        || ! { "${apt[@]}" install -y --no-install-recommends "${missing[@]}" \
            || { "${apt[@]}" update && "${apt[@]}" install -y --no-install-recommends "${missing[@]}"; }; }; then
        echo "Could not install the required packages; please install them and retry: ${missing[*]}" >&2
        return 1
    fi
}
