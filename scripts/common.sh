# Shared by scripts/run and scripts/test: installs what is missing, then configures and builds.
set -euo pipefail

BV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BV_BUILD="${BV_BUILD_DIR:-$BV_ROOT/build}"

bv_install_packages() {
    local missing=()
    while IFS= read -r pkg; do
        pkg="${pkg%%#*}"; pkg="${pkg//[[:space:]]/}"
        [ -n "$pkg" ] || continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done < "$BV_ROOT/scripts/packages.txt"
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

bv_build() {
    local type="${1:-RelWithDebInfo}"
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        # Paths relative to the tree, so that a fresh clone reuses the cache.
        export CCACHE_BASEDIR="$BV_ROOT"
        export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
        export CCACHE_NOHASHDIR=1
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$BV_ROOT" -B "$BV_BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" >/dev/null
    cmake --build "$BV_BUILD" --parallel "$(nproc)"
}
