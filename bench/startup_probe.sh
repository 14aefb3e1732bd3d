#!/usr/bin/env bash
# Start-up figures of the client: runs the program N times with BRAKENVALE_STARTUP_PROBE set,
# each run ending once the sign-in card has been painted, and prints the median and maximum of
# the time from launch to that first paint, of the process's CPU time until then, and of its
# peak memory (and the page faults until then, which do not depend on how busy the machine is).
#
#   bench/startup_probe.sh [runs] [build folder] [program]
#
# (defaults: 15, build, the folder's host/brakenvale; another program, for example an earlier
# build kept for comparison, must sit beside it in host/ to find the environment file and the
# data folder).
#
# The client points at a sandbox started here (its environment file beside the executable, as
# scripts/run does), keeps its stores in a private folder that lives for the whole series (the
# first, discarded run creates them, as a first start on a machine would), and runs under a
# virtual display and a private D-Bus session with an unlocked keyring when none are there.
# Extra settings for every run may come in through BRAKENVALE_PROBE_ENV ("NAME=value ..."); a run
# is given BRAKENVALE_PROBE_TIMEOUT seconds (60) to paint. When the build holds bench/startup_anchor,
# a bare Qt window, the same number of runs of it follows and its summary line is printed last
# ("anchor ..."; BRAKENVALE_PROBE_NO_ANCHOR=1 leaves it out).
# BRAKENVALE_PROBE_ENV="BRAKENVALE_STARTUP_PROBE_MAPS=/tmp/maps.txt" leaves the last run's
# resident memory per mapped file there (the executable, each library, the heap, the window image).
set -euo pipefail

runs="${1:-15}"
build="$(cd "${2:-build}" && pwd)"
client="${3:-$build/host/brakenvale}"
client="$(cd "$(dirname "$client")" && pwd)/$(basename "$client")"
# shellcheck source=bench/probe_stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/probe_stage.sh"

# One series inside one session bus: a warm-up run, then the measured runs.
cat >"$work/series.sh" <<'EOF'
client="$1"; runs="$2"; out="$3"
if [ -n "${BV_PROBE_KEYRING:-}" ]; then
    printf "brakenvale" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
fi
for i in $(seq 0 "$runs"); do
    line="$(env $BRAKENVALE_PROBE_ENV BRAKENVALE_STARTUP_PROBE="$(date +%s%N)" timeout "${BRAKENVALE_PROBE_TIMEOUT:-60}" "$client" 2>/dev/null \
        | grep '^startup-probe' || true)"
    [ -n "$line" ] || { echo "run $i: no probe line (the sign-in card was not painted)" >&2; continue; }
    [ "$i" -eq 0 ] && continue
    echo "$line" >>"$out"
done
EOF

export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" BRAKENVALE_PROBE_ENV="${BRAKENVALE_PROBE_ENV:-}"
export BRAKENVALE_PROBE_TIMEOUT="${BRAKENVALE_PROBE_TIMEOUT:-60}"
series() {
    if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
        BV_PROBE_KEYRING=1 dbus-run-session -- bash "$work/series.sh" "$1" "$runs" "$2" 2>/dev/null
    else
        bash "$work/series.sh" "$1" "$runs" "$2"
    fi
}

summary() {
    awk -v label="$1" '
function field(name,   i, kv) {
    for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == name) return kv[2] + 0 }
    return -1
}
{ t[NR] = field("first-paint-ms"); c[NR] = field("cpu-ms"); f[NR] = field("page-faults"); m[NR] = field("peak-rss-kb") / 1024 }
function sortv(a, n,   i, j, x) { for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x } }
function median(a, n) { return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
END {
    n = NR; sortv(t, n); sortv(c, n); sortv(f, n); sortv(m, n)
    printf "%sruns=%d first-paint-ms median=%.1f min=%.1f max=%.1f | cpu-ms median=%.1f max=%.1f | page-faults median=%d | peak-rss-mb median=%.1f max=%.1f\n",
        label, n, median(t, n), t[1], t[n], median(c, n), c[n], median(f, n), median(m, n), m[n]
}' "$2"
}

series "$client" "$work/lines"
[ -s "$work/lines" ] || { echo "no run produced figures" >&2; exit 1; }
cat "$work/lines"
summary "" "$work/lines"

# The yardstick, a bare Qt window measured the same way right after, when it has been built.
anchor="$build/bench/startup_anchor"
if [ -x "$anchor" ] && [ -z "${BRAKENVALE_PROBE_NO_ANCHOR:-}" ]; then
    series "$anchor" "$work/anchor-lines"
    [ -s "$work/anchor-lines" ] && summary "anchor (bare Qt window) " "$work/anchor-lines"
fi
