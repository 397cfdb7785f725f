#!/bin/sh
# Makes a picture of the Work page as a member sees it after login, with a data folder of a few
# repositories, under Xvfb (Qt's offscreen platform when Xvfb is not installed).
# Usage: scripts/screenshot-workpage.sh [picture.png]   (default: build/workpage.png)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
exec "$top/scripts/screenshot.sh" shot_workpage tests/workfolder/shot_workpage "${1:-$top/build/workpage.png}"
