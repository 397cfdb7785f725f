#!/bin/sh
# Makes a picture of the organisation-code window as it opens from the organisation label of the
# main window, with a few codes used before.
# Usage: scripts/screenshot-orgcode.sh [picture.png]   (default: build/orgcode.png)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
exec "$top/scripts/shot.sh" shot_orgcode tests/admin "${1:-$top/build/orgcode.png}"
