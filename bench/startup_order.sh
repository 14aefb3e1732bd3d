#!/usr/bin/env bash
# The order in which the linker lays out the executable's code (host/startup_order.txt): the
# functions the program runs from launch to the painted sign-in card come first, side by side, so
# that starting touches a few hundred kB of the executable instead of pages scattered over all of
# it (the kernel maps a file's cached pages in 64 kB blocks around each one touched, and all of
# them count as the process's memory).
#
#   bench/startup_order.sh [build folder]          writes host/startup_order.txt afresh
#   bench/startup_order.sh --check [executable]    fails when the list has gone stale
#
# The list comes from two starts under callgrind through bench/startup_probe.sh (the first on
# fresh stores, as on a new machine, the second as on every later day): every function either
# start ran, one mangled name per line, sorted by name. Callgrind lists functions in no set order
# (it differs from run to run), and every function listed runs before the first paint, so their
# order among themselves touches no more of the executable: sorted, the same start gives the
# same list, and the file changes only when the code that starts does. Names that no longer
# exist are skipped by the linker, so a list ages gracefully; --check (run by the test suite)
# fails once more than a tenth of its names are gone, and the remedy is to run this script and
# commit the new list.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
list="$root/host/startup_order.txt"

if [ "${1:-}" = "--check" ]; then
    executable="${2:-$root/build/host/brakenvale}"
    [ -x "$executable" ] || { echo "missing $executable" >&2; exit 1; }
    nm --defined-only "$executable" | awk '
        NR == FNR { if (NF >= 3) defined[$3] = 1; next }
        /^#/ || NF == 0 { next }
        { listed++; if (!($1 in defined)) { gone++; if (gone <= 5) sample = sample "\n  " $1 } }
        END {
            printf "startup order: %d of %d listed functions are in the executable\n", listed - gone, listed
            if (listed == 0 || gone * 10 > listed) {
                printf "the start-up code has changed since the list was made; run bench/startup_order.sh and commit host/startup_order.txt (gone, for example:%s)\n", sample
                exit 1
            }
        }' - "$list"
    exit $?
fi

build="$(cd "${1:-$root/build}" && pwd)"
command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 1; }
[ -x "$build/host/brakenvale" ] || { echo "missing $build/host/brakenvale: build it first" >&2; exit 1; }

work="$(mktemp -d)"
tracer="$build/host/brakenvale-startup-trace"
trap 'rm -rf "$work" "$tracer"' EXIT
# The probe runs programs that sit beside the executable (they share its environment file).
cat >"$tracer" <<EOF
#!/bin/sh
exec valgrind --tool=callgrind --demangle=no --dump-instr=no --callgrind-out-file="$work/trace.%p" \\
    "$build/host/brakenvale" "\$@"
EOF
chmod +x "$tracer"
BRAKENVALE_PROBE_NO_ANCHOR=1 BRAKENVALE_PROBE_TIMEOUT=600 "$root/bench/startup_probe.sh" 1 "$build" "$tracer" >/dev/null

# Callgrind names an object ("ob=") or function ("fn=") once in full, as "(id) name", and by
# "(id)" alone afterwards; "cob=" and "cfn=" name callees the same way.
{
    echo "# Functions run from launch to the painted sign-in card, sorted by name: the linker"
    echo "# places them first (bench/startup_order.sh writes this file)."
    awk '
        function named(table, value,   id, rest) {
            if (match(value, /^\([0-9]+\)/)) {
                id = substr(value, 2, RLENGTH - 2); rest = substr(value, RLENGTH + 2)
                if (rest != "") table[FILENAME, id] = rest
                return table[FILENAME, id]
            }
            return value
        }
        /^ob=/ { object = named(objects, substr($0, 4)); next }
        /^cob=/ { named(objects, substr($0, 5)); next }
        /^cfn=/ { named(functions, substr($0, 5)); next }
        /^fn=/ {
            name = named(functions, substr($0, 4))
            if (object !~ /\/host\/brakenvale$/) next
            sub(/'\''[0-9]+$/, "", name)                 # a recursion level, not part of the name
            if (name ~ /^0x/ || name ~ /^\(/ || name == "" || (name in seen)) next
            seen[name] = 1; print name
        }' "$work"/trace.* | LC_ALL=C sort -u
} >"$list.new"
mv "$list.new" "$list"
echo "wrote $(grep -vc '^#' "$list") functions to $list"
