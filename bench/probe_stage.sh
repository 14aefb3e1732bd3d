# The stage both probes run the client on (sourced by bench/startup_probe.sh and bench/idle_probe.sh
# once they have set $build and $client): checks that the client and the sandbox are built, makes a
# private work folder with a home and a runtime folder for the client's stores, starts a sandbox
# that writes the client's environment file beside the executable (as scripts/run does), and a
# virtual display when there is none. Leaves $work and $pids, whose processes end with the script.

sandbox_bin="$build/sandbox/brakenvale-sandbox"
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
