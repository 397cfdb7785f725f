#!/bin/sh
# Installs what is missing, builds and runs every test headless.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/packages.sh"
"$top/scripts/build.sh"
cd "$top/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 600
