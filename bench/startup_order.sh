#!/usr/bin/env bash
# The order in which the linker lays out the executable's code and read-only data
# (host/startup_order.txt): the functions the program runs from launch to the painted sign-in
# card, and the data it reads, come first, side by side, so that starting touches a few hundred
# kB of the executable instead of pages scattered over all of it (the kernel maps a file's cached
# pages in 64 kB blocks around each one touched, and all of them count as the process's memory).
#
#   bench/startup_order.sh [build folder]          writes host/startup_order.txt afresh
#   bench/startup_order.sh --check [executable]    fails when the list has gone stale
#
# The list comes from two starts under callgrind through bench/startup_probe.sh (the first on
# fresh stores, as on a new machine, the second as on every later day): every function either
# start ran, one mangled name per line, sorted by name. Two more starts under valgrind's lackey
# give the read-only data the start reads (the meta-object tables and names of the classes it
# makes, its constants and type names): each named object of `.rodata` read (or, for a read of
# unnamed constants, the objects named just before and after them, one of which shares their
# section) joins the list, and the linker places the sections holding them first in `.rodata`,
# instead of leaving each where its unit's data lies (every scattered read mapped 64 kB of the
# file). The string literals, which the linker merges into pools of its own, stay where they are.
# Callgrind lists functions in no set order (it differs from run to run), and every name listed
# is run or read before the first paint, so their order among themselves touches no more of the
# executable: sorted, the same start gives the same list, and the file changes only when the code that starts does. Names that no longer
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
            printf "startup order: %d of %d listed names are in the executable\n", listed - gone, listed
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

command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }

work="$(mktemp -d)"
tracer="$build/host/brakenvale-startup-trace"
data_tracer="$build/host/brakenvale-startup-data-trace"
trap 'rm -rf "$work" "$tracer" "$data_tracer" "$list.new"' EXIT
# The probe runs programs that sit beside the executable (they share its environment file).
cat >"$tracer" <<EOF
#!/bin/sh
exec valgrind --tool=callgrind --demangle=no --dump-instr=no --callgrind-out-file="$work/trace.%p" \\
    "$build/host/brakenvale" "\$@"
EOF
chmod +x "$tracer"
BRAKENVALE_PROBE_NO_ANCHOR=1 BRAKENVALE_PROBE_TIMEOUT=600 "$root/bench/startup_probe.sh" 1 "$build" "$tracer" >/dev/null

# Lackey prints every load and store (" L 0010a4c0,8"); valgrind loads a position-independent
# executable at 0x108000, so the executable's own reads are the 8-digit addresses from 00100000
# to 025fffff. Only their 16-byte lines are kept (the last digit dropped), once each, so that the
# billions of lines of a start never reach the disk.
cat >"$data_tracer" <<EOF
#!/usr/bin/env bash
fifo="$work/lackey.\$\$"
mkfifo "\$fifo"
LC_ALL=C grep -E '^ [LSM] 0(0[1-9a-f]|1[0-9a-f]|2[0-5])[0-9a-f]{5},' <"\$fifo" | cut -c4-10 | LC_ALL=C sort -u >"$work/data.\$\$" &
valgrind --tool=lackey --trace-mem=yes --log-file="\$fifo" "$build/host/brakenvale" "\$@"
status=\$?
wait
rm -f "\$fifo"
exit \$status
EOF
chmod +x "$data_tracer"
BRAKENVALE_PROBE_NO_ANCHOR=1 BRAKENVALE_PROBE_TIMEOUT=900 "$root/bench/startup_probe.sh" 1 "$build" "$data_tracer" >/dev/null

# The named objects of `.rodata` those lines fall in (from `nm -S`), or the ones named next to
# an unnamed constant within a page. The loader reads the executable's `.init_array`
# to run its initialisers, so a trace with no line there was not read at the load address
# assumed above, and nothing is listed from it.
data_names() {
    python3 - "$build/host/brakenvale" "$work"/data.* <<'PY'
import bisect, re, subprocess, sys

executable, *traces = sys.argv[1:]
load = 0x108000
headers = subprocess.run(["readelf", "-SW", executable], capture_output=True, text=True, check=True).stdout
def section(name):
    found = re.search(r"\]\s+" + re.escape(name) + r"\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", headers)
    start = int(found.group(1), 16)
    return start, start + int(found.group(2), 16)
rodata, init_array = section(".rodata"), section(".init_array")
lines = set()
for trace in traces:
    with open(trace) as f:
        lines.update((int(line, 16) << 4) - load for line in f if line.strip())
if not any(init_array[0] - 16 < line < init_array[1] for line in lines):
    sys.exit("the data traces do not match the executable's load address")
symbols = []
listing = subprocess.run(["nm", "-S", "--defined-only", executable], capture_output=True, text=True, check=True).stdout
for row in listing.splitlines():
    fields = row.split()
    if len(fields) == 4 and rodata[0] <= int(fields[0], 16) < rodata[1] and int(fields[1], 16) > 0:
        symbols.append((int(fields[0], 16), int(fields[1], 16), fields[3]))
symbols.sort()
starts = [start for start, _, _ in symbols]
largest = max(size for _, size, _ in symbols)
names = set()
for line in lines:
    if not rodata[0] <= line < rodata[1]:
        continue
    # Every object overlapping the line's 16 bytes.
    covered = False
    i = bisect.bisect_right(starts, line + 15) - 1
    while i >= 0 and starts[i] + largest > line:
        if symbols[i][0] + symbols[i][1] > line:
            names.add(symbols[i][2])
            covered = True
        i -= 1
    # Unnamed constants (a switch's jump table, for one) share their unit's section with the
    # objects named around them: the one named last before them and the one named first after.
    before = bisect.bisect_right(starts, line) - 1
    if not covered and before >= 0 and line - starts[before] < 4096:
        names.add(symbols[before][2])
    if not covered and before + 1 < len(symbols) and starts[before + 1] - line < 4096:
        names.add(symbols[before + 1][2])
print("\n".join(sorted(names)))
PY
}

# Callgrind names an object ("ob=") or function ("fn=") once in full, as "(id) name", and by
# "(id)" alone afterwards; "cob=" and "cfn=" name callees the same way.
{
    echo "# Functions run and read-only data read from launch to the painted sign-in card, sorted by"
    echo "# name: the linker places them first (bench/startup_order.sh writes this file)."
    {
    data_names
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
        }' "$work"/trace.*
    } | LC_ALL=C sort -u
} >"$list.new"
mv "$list.new" "$list"
echo "wrote $(grep -vc '^#' "$list") names to $list"
