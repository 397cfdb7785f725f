#!/bin/sh
# Installs what is missing, builds, lays out the install folder install/ beside the build and starts
# the client from it.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/packages.sh"
"$top/scripts/build.sh"
cmake --install "$top/build" --prefix "$top/install" >/dev/null
cd "$top/install"
exec ./duvarezi
