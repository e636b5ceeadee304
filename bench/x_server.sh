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
