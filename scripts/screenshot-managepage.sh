#!/bin/sh
# Makes a picture of the Manage page as a member sees it after login, with the repositories of a fake
# Git host listed and one of them chosen, under Xvfb (Qt's offscreen platform when Xvfb is not installed).
# Usage: scripts/screenshot-managepage.sh [picture.png]   (default: build/managepage.png)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
exec "$top/scripts/screenshot.sh" shot_managepage tests/admin/shot_managepage "${1:-$top/build/managepage.png}"
