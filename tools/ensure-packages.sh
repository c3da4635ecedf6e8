#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing. Sourced by run.sh and test.sh.
# poppler-utils brings pdfinfo, with which the tests read exported PDF documents back.
corvella_packages=(cmake g++ make qtbase5-dev qtbase5-dev-tools libqt5svg5-dev fonts-dejavu-core
    poppler-utils)

corvella_ensure_packages() {
    local missing=() pkg
    for pkg in "${corvella_packages[@]}"; do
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
