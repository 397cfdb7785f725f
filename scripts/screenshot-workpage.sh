#!/bin/sh
# Makes a picture of the Work page as a member sees it after login, with a data folder of a few
# repositories.
# Usage: scripts/screenshot-workpage.sh [picture.png]   (default: build/workpage.png)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
exec "$top/scripts/shot.sh" shot_workpage tests/workfolder "${1:-$top/build/workpage.png}"
