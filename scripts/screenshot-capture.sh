#!/bin/sh
# Makes a picture of the main window after a login with the capture window beside it, holding a
# few copied texts, one of them picked as a card; the service is a local fake. Under Xvfb (Qt's
# offscreen platform when Xvfb is not installed).
# Usage: scripts/screenshot-capture.sh [picture.png]   (default: build/capture.png)
exec "$(dirname "$0")/shot.sh" shot_capture tests/tools/shot_capture capture.png 1400x800 "$@"
