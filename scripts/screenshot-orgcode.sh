#!/bin/sh
# Makes a picture of the organisation-code window as it opens from the organisation label of the
# main window, with a few codes used before, under Xvfb (Qt's offscreen platform when Xvfb is not
# installed).
# Usage: scripts/screenshot-orgcode.sh [picture.png]   (default: build/orgcode.png)
exec "$(dirname "$0")/shot.sh" shot_orgcode tests/admin/shot_orgcode orgcode.png 1280x800 "$@"
