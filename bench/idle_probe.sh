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
# session with an unlocked keyring when none are there, with the stores in a private folder, as
# bench/startup_probe.sh does. The line printed reads
#   idle-probe seconds=<s> cpu-ms=<ms> core-percent=<%>
set -euo pipefail

seconds="${1:-60}"
build="$(cd "${2:-build}" && pwd)"
client="${3:-$build/host/brakenvale}"
client="$(cd "$(dirname "$client")" && pwd)/$(basename "$client")"
sandbox_bin="$build/sandbox/brakenvale-sandbox"
settle="${BRAKENVALE_IDLE_SETTLE:-10}"
for program in "$client" "$sandbox_bin"; do
    [ -x "$program" ] || { echo "missing $program: build the brakenvale and brakenvale-sandbox targets" >&2; exit 1; }
done

work="$(mktemp -d)"
pids=()
cleanup() {
    # The last started first: the client before the session bus that runs it, so that the bus
    # (and the keyring inside it) ends with the client instead of outliving the probe.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        for _ in $(seq 1 20); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.1; done
    done
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"

env_file="$build/host/.env"
"$sandbox_bin" --write-env "$env_file" >"$work/sandbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
    [ -s "$env_file" ] && grep -q Live_URL "$env_file" && break
    sleep 0.1
done

if [ -z "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
    exec 3<> "$work/displayfd"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 1 100); do
        [ -s "$work/displayfd" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$work/displayfd")"
fi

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
