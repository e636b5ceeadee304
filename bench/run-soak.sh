#!/usr/bin/env bash
# Random edits and saves of a large document through the main window, every save's file
# compared with the text, for as long as asked (the test suite runs the same for five
# seconds, with one seed). Usage: bench/run-soak.sh [SECONDS] [SEED]   (default 600 s, a
# random seed, said at the start)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test --target test_exact_saves >/dev/null
export QT_QPA_PLATFORM=offscreen TEMBRA_SOAK_SECONDS=$seconds
export TEMBRA_SOAK_SEED=${2:-$(( (RANDOM << 15 | RANDOM) % 2000000000 ))}
exec build/test/tests/test_exact_saves savesSurviveRandomWork
