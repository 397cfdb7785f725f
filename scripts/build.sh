#!/bin/sh
# Configures and builds into build/ beside the sources. Warnings are errors.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUV_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$top/build" -j"$(nproc)"
