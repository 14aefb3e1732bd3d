# Shared by scripts/run and scripts/test: installs what is missing, then configures and builds.
set -euo pipefail

BV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BV_BUILD="${BV_BUILD_DIR:-$BV_ROOT/build}"
# A relative build folder is taken from where the command was started.
[[ "$BV_BUILD" = /* ]] || BV_BUILD="$PWD/$BV_BUILD"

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

# Sets BV_CPU_NOW to the CPU seconds (user + system) of this shell's finished children so far.
# It must run in the calling shell itself: in a subshell `times` sees none of them.
bv_children_cpu() {
    local file
    file="$(mktemp)"
    times > "$file"
    BV_CPU_NOW="$(tail -n 1 "$file" | awk '{ s = 0; for (i = 1; i <= 2; i++) { split($i, a, "m"); sub("s", "", a[2]); s += a[1] * 60 + a[2] } printf "%.0f", s }')"
    rm -f "$file"
}

# Configures and builds the tree. The Check build (light optimisation, no debug information,
# sources compiled in batches, a shared precompiled header) is what both commands use.
bv_build() {
    local type="${1:-Check}"
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        # Paths relative to the tree, so that a fresh clone reuses the cache.
        export CCACHE_BASEDIR="$BV_ROOT"
        export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
        export CCACHE_NOHASHDIR=1
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    local log="$BV_BUILD/.ninja_log" before=0 cpu_start
    [ -f "$log" ] && before="$(wc -l < "$log")"
    bv_children_cpu
    cpu_start="$BV_CPU_NOW"
    cmake -S "$BV_ROOT" -B "$BV_BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" >/dev/null
    cmake --build "$BV_BUILD" --parallel "$(nproc)"
    bv_children_cpu
    BV_BUILD_CPU=$(( BV_CPU_NOW - cpu_start ))
    bv_build_report "$before"
}

# What the build cost: CPU seconds, source lines, CPU seconds per 1,000 lines and the five
# slowest steps of this build (from ninja's log), so that growth shows in every run.
bv_build_report() {
    local before="$1" lines log="$BV_BUILD/.ninja_log"
    if git -C "$BV_ROOT" rev-parse >/dev/null 2>&1; then
        lines="$(cd "$BV_ROOT" && git ls-files -z -- '*.cpp' '*.h' | xargs -0 cat -- | wc -l)"
    else
        lines="$(find "$BV_ROOT" -path "$BV_BUILD" -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 cat -- | wc -l)"
    fi
    echo "Build CPU: ${BV_BUILD_CPU} s (user + system) for ${lines} source lines," \
         "$(awk -v c="$BV_BUILD_CPU" -v l="$lines" 'BEGIN { printf "%.1f", (l > 0 ? c * 1000 / l : 0) }') s per 1,000 lines."
    [ -f "$log" ] || return 0
    # ninja may have compacted its log meanwhile; then the whole log stands for this build.
    [ "$(wc -l < "$log")" -gt "$before" ] || before=0
    # One line per step: ninja writes a line per output, with the same times and command hash.
    local steps
    steps="$(tail -n +"$((before + 1))" "$log" | awk -F '\t' -v build="$BV_BUILD/" '
        !/^#/ && NF >= 5 {
            out = $4; if (index(out, build) == 1) out = substr(out, length(build) + 1)
            key = $1 " " $2 " " $5
            if (!(key in seen)) { seen[key] = 1; order[++n] = key; time[key] = ($2 - $1) / 1000; name[key] = out }
            if (out ~ /^tests\//) test[key] = 1
        }
        END { for (i = 1; i <= n; i++) { k = order[i]; printf "%.1f\t%d\t%s\n", time[k], (k in test), name[k] } }')"
    [ -n "$steps" ] || return 0
    echo "$steps" | awk -F '\t' '{ all += $1; if ($2) tests += $1 }
        END { printf "Test binaries: %.0f of %.0f s of build steps (%.0f%%).\n", tests, all, (all > 0 ? tests * 100 / all : 0) }'
    echo "Slowest build steps:"
    echo "$steps" | sort -t "$(printf '\t')" -k1,1 -rn | awk -F '\t' 'NR <= 5 { printf "%8.1f s  %s\n", $1, $3 }'
}
