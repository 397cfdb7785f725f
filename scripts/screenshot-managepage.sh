#!/bin/sh
# Makes a picture of the Manage page as a member sees it after login, with the repositories of a
# fake Git host listed and one of them chosen; the service is a local fake. Under Xvfb (Qt's
# offscreen platform when Xvfb is not installed).
# Usage: scripts/screenshot-managepage.sh [picture.png]   (default: build/managepage.png)
exec "$(dirname "$0")/shot.sh" shot_managepage tests/admin/shot_managepage managepage.png 1280x800 "$@"
