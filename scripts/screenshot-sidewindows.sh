#!/bin/sh
# Makes a picture of the whole screen as the main window, the capture window and the launcher first
# show, under a window manager (openbox) on an X server of the tool's own (Xvfb), and prints each
# window's frame.
# Usage: scripts/screenshot-sidewindows.sh [picture.png]   (default: build/sidewindows.png)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/build/sidewindows.png}
case $out in /*) ;; *) out=$(pwd)/$out ;; esac

[ -f "$top/build/CMakeCache.txt" ] || cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" --target shot_sidewindows -j3 >/dev/null
"$top/build/tests/tools/shot_sidewindows" "$out"
echo "$out"
