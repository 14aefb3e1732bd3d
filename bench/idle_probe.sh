#!/usr/bin/env bash
# The CPU the client uses at rest: signed in, the market watch open and its symbols ticking
# (the sandbox ticks every subscribed symbol every 500 ms), nothing touched. Starts a sandbox,
# runs the client with BRAKENVALE_IDLE_PROBE set (it presses "Demo Login" and reports once the
# market watch is on screen), waits for the window to settle, then reads the client's user and
# system time from /proc/<pid>/stat over the measuring window and prints the share of one core.
#
#   bench/idle_probe.sh [seconds] [build folder] [program]
#
# (defaults: 60, build, the folder's host/brakenvale). The settling time before the measurement
# is BRAKENVALE_IDLE_SETTLE seconds (10). Runs under a virtual display and a private D-Bus
# session with an unlocked keyring when none are there, with the stores in a private folder, on
# the stage bench/startup_probe.sh uses too (bench/probe_stage.sh). The line printed reads
#   idle-probe seconds=<s> cpu-ms=<ms> core-percent=<%>
set -euo pipefail

seconds="${1:-60}"
build="$(cd "${2:-build}" && pwd)"
client="${3:-$build/host/brakenvale}"
client="$(cd "$(dirname "$client")" && pwd)/$(basename "$client")"
settle="${BRAKENVALE_IDLE_SETTLE:-10}"
# shellcheck source=bench/probe_stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/probe_stage.sh"

# The client runs inside one session bus; its probe line lands in $work/client.out.
cat >"$work/run.sh" <<'INNER'
client="$1"; out="$2"
if [ -n "${BV_PROBE_KEYRING:-}" ]; then
    printf "brakenvale" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
fi
exec env BRAKENVALE_IDLE_PROBE=1 "$client" >"$out" 2>/dev/null
INNER

export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    BV_PROBE_KEYRING=1 dbus-run-session -- bash "$work/run.sh" "$client" "$work/client.out" >/dev/null 2>&1 &
else
    bash "$work/run.sh" "$client" "$work/client.out" &
fi
pids+=($!)

pid=""
for _ in $(seq 1 600); do
    pid="$(sed -n 's/^idle-probe ready pid=\([0-9]*\).*/\1/p' "$work/client.out" 2>/dev/null | head -n1 || true)"
    [ -n "$pid" ] && break
    sleep 0.1
done
[ -n "$pid" ] || { echo "the market watch did not open within 60 s" >&2; exit 1; }
pids+=("$pid")

# utime + stime of the process (fields 14 and 15, counted after the command name's ')').
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

sleep "$settle"
hz="$(getconf CLK_TCK)"
start_cpu="$(cpu_ticks "$pid")"
start_ns="$(date +%s%N)"
sleep "$seconds"
end_cpu="$(cpu_ticks "$pid")"
end_ns="$(date +%s%N)"
awk -v c0="$start_cpu" -v c1="$end_cpu" -v t0="$start_ns" -v t1="$end_ns" -v hz="$hz" 'BEGIN {
    cpu_ms = (c1 - c0) * 1000 / hz; wall_ms = (t1 - t0) / 1e6
    printf "idle-probe seconds=%.1f cpu-ms=%.0f core-percent=%.2f\n", wall_ms / 1000, cpu_ms, 100 * cpu_ms / wall_ms
}'
