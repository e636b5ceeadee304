#!/usr/bin/env bash
# Installs the dependencies, builds the editor and starts it. Arguments go to the
# editor (a document to open).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build/release
exec build/release/tembrabasic-editor "$@"
