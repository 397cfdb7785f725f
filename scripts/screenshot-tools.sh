#!/bin/sh
# Makes a picture of the shortcut launcher (on a desktop folder of a few shortcuts), the main window
# after a login and the search window with the hits of a search, side by side; the service is a
# local fake. Under Xvfb (Qt's offscreen platform when Xvfb is not installed).
# Usage: scripts/screenshot-tools.sh [picture.png]   (default: build/tools.png)
exec "$(dirname "$0")/shot.sh" shot_tools tests/tools/shot_tools tools.png 1800x800 "$@"
