#!/bin/sh
# Makes a picture of the Log page after the commit history of a repository was shown, with one
# commit id selected, under Xvfb (Qt's offscreen platform when Xvfb is not installed).
# Usage: scripts/screenshot-logpage.sh [picture.png]   (default: build/logpage.png)
exec "$(dirname "$0")/shot.sh" shot_logpage tests/git/shot_logpage logpage.png 1280x800 "$@"
