#!/usr/bin/env bash
# Builds the Debian package build/package/tembrabasic-editor_<version>_<arch>.deb from a
# Release build installed under /usr. Install it with:
#   sudo apt-get install ./build/package/tembrabasic-editor_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
# dpkg-shlibdeps (dpkg-dev) names the packages of the libraries the program links;
# CPack finds the program among the files with file.
scripts/install-dependencies.sh dpkg-dev file
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF
cmake --build build/package -j "$(nproc)"
(cd build/package && cpack -G DEB)
ls -l build/package/*.deb
