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
# a bare Qt window, a run of it follows each run of the client, its summary line comes after the
# client's ("anchor ...") and a last line gives the client's medians over the anchor's ("ratio to
# the anchor: ..."; BRAKENVALE_PROBE_NO_ANCHOR=1 leaves both out).
# BRAKENVALE_PROBE_ENV="BRAKENVALE_STARTUP_PROBE_MAPS=/tmp/maps.txt" leaves the last run's
# resident memory per mapped file there (the executable, each library, the heap, the window image).
set -euo pipefail

runs="${1:-15}"
build="$(cd "${2:-build}" && pwd)"
client="${3:-$build/host/brakenvale}"
client="$(cd "$(dirname "$client")" && pwd)/$(basename "$client")"
# shellcheck source=bench/probe_stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/probe_stage.sh"

# One series inside one session bus: a warm-up run, then the measured runs; with a second program
# (the anchor), each measured run of the client is followed by one of it, so that both see the
# same load.
cat >"$work/series.sh" <<'EOF'
client="$1"; runs="$2"; out="$3"; anchor="${4:-}"; anchor_out="${5:-}"
if [ -n "${BV_PROBE_KEYRING:-}" ]; then
    printf "brakenvale" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
fi
probe() {
    env $BRAKENVALE_PROBE_ENV BRAKENVALE_STARTUP_PROBE="$(date +%s%N)" timeout "${BRAKENVALE_PROBE_TIMEOUT:-60}" "$1" 2>/dev/null \
        | grep '^startup-probe' || true
}
for i in $(seq 0 "$runs"); do
    for side in client anchor; do
        program="$client"; target="$out"
        if [ "$side" = anchor ]; then
            [ -n "$anchor" ] || continue
            program="$anchor"; target="$anchor_out"
        fi
        line="$(probe "$program")"
        [ -n "$line" ] || { echo "run $i of $program: no probe line (the sign-in card was not painted)" >&2; continue; }
        [ "$i" -eq 0 ] && continue
        echo "$line" >>"$target"
    done
done
EOF

export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" BRAKENVALE_PROBE_ENV="${BRAKENVALE_PROBE_ENV:-}"
export BRAKENVALE_PROBE_TIMEOUT="${BRAKENVALE_PROBE_TIMEOUT:-60}"
series() {
    if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
        BV_PROBE_KEYRING=1 dbus-run-session -- bash "$work/series.sh" "$1" "$runs" "$2" "${3:-}" "${4:-}" 2>/dev/null
    else
        bash "$work/series.sh" "$1" "$runs" "$2" "${3:-}" "${4:-}"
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

# The yardstick, a bare Qt window measured the same way in turn with the client, when it has been
# built.
anchor="$build/bench/startup_anchor"
[ -x "$anchor" ] && [ -z "${BRAKENVALE_PROBE_NO_ANCHOR:-}" ] || anchor=""
series "$client" "$work/lines" "$anchor" "$work/anchor-lines"
[ -s "$work/lines" ] || { echo "no run produced figures" >&2; exit 1; }
cat "$work/lines"
summary "" "$work/lines"
if [ -n "$anchor" ] && [ -s "$work/anchor-lines" ]; then
    summary "anchor (bare Qt window) " "$work/anchor-lines"
    # The client's medians over the anchor's, from the same alternating runs.
    awk '
function field(name,   i, kv) {
    for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == name) return kv[2] + 0 }
    return -1
}
function sortv(a, n,   i, j, x) { for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x } }
function median(a, n) { return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
FNR == 1 { side++ }
side == 1 { n1++; t1[n1] = field("first-paint-ms"); c1[n1] = field("cpu-ms"); m1[n1] = field("peak-rss-kb") }
side == 2 { n2++; t2[n2] = field("first-paint-ms"); c2[n2] = field("cpu-ms"); m2[n2] = field("peak-rss-kb") }
END {
    sortv(t1, n1); sortv(c1, n1); sortv(m1, n1); sortv(t2, n2); sortv(c2, n2); sortv(m2, n2)
    printf "ratio to the anchor: first-paint %.2f | cpu %.2f | peak-rss %.2f\n",
        median(t1, n1) / median(t2, n2), median(c1, n1) / median(c2, n2), median(m1, n1) / median(m2, n2)
}' "$work/lines" "$work/anchor-lines"
fi
