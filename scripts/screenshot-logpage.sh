#!/bin/sh
# Makes a picture of the Log page after the commit history of a repository was shown, with one
# commit id selected, under Xvfb (Qt's offscreen platform when Xvfb is not installed).
# Usage: scripts/screenshot-logpage.sh [picture.png]   (default: build/logpage.png)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
exec "$top/scripts/screenshot-tool.sh" shot_logpage tests/git "${1:-$top/build/logpage.png}"
