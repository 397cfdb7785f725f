#!/bin/sh
# Makes a picture of the Work page as a member sees it after login, with a data folder of a few
# repositories, under Xvfb (Qt's offscreen platform when Xvfb is not installed).
# Usage: scripts/screenshot-workpage.sh [picture.png]   (default: build/workpage.png)
exec "$(dirname "$0")/shot.sh" shot_workpage tests/workfolder/shot_workpage workpage.png 1280x800 "$@"
