# Sourced by the benchmarks that start real programs or generate text.

# Sets `generator` to the shared BASIC generator: TEMBRA_GENERATOR, else gen_basic.py in
# the folder "shared" beside a folder on the way from the script up to the root; empty
# when there is none.
find_generator() {
    generator=${TEMBRA_GENERATOR:-}
    local dir
    dir=$(dirname "$(realpath "$0")")
    while [ -z "$generator" ] && [ -n "$dir" ]; do
        if [ -f "$dir/shared/bench/gen_basic.py" ]; then generator=$dir/shared/bench/gen_basic.py; fi
        [ "$dir" = / ] && break
        dir=$(dirname "$dir")
    done
}

# A virtual X server of the script's own (DISPLAY set to it) and a work folder (`work`),
# both gone when the script ends.
start_x_server() {
    work=$(mktemp -d)
    exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null)
    server=$!
    trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
    read -r -t 20 display <&3
    export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
}

# Runs the script again inside a message bus of its own when it has none, as a desktop
# session would give it (without one, Qt starts a bus of its own for each program), and
# gives it a runtime folder. Called with the script's arguments.
in_session_bus() {
    if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
        exec dbus-run-session -- "$0" "$@"
    fi
    export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
}

# Ends the script unless SciTE, the peer, is installed.
need_scite() {
    command -v scite >/dev/null || { echo "$(basename "$0" .sh): SciTE is not installed (apt install scite)" >&2; exit 2; }
}
