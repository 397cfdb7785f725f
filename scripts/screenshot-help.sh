#!/bin/sh
# Makes a picture of the main window's Info page and, beside it, the help viewer opened with F1,
# each showing a page with an image from a help site the tool serves on 127.0.0.1. Under Xvfb (Qt's
# offscreen platform when Xvfb is not installed).
# Usage: scripts/screenshot-help.sh [picture.png]   (default: build/help.png)
exec "$(dirname "$0")/shot.sh" shot_help tests/tools/shot_help help.png 1700x800 "$@"
