#!/bin/sh
# Makes pictures of the Info page and of the help viewer, each showing a page with an image that a
# help site on this machine serves, under Xvfb (Qt's offscreen platform when Xvfb is not installed).
# Usage: scripts/screenshot-help.sh [folder]   (default: build/; writes infopage.png and helpviewer.png)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/build}
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
mkdir -p "$out"

[ -f "$top/build/CMakeCache.txt" ] || cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" --target shot_help -j4 >/dev/null
tool=$top/build/tests/tools/shot_help

if command -v xvfb-run >/dev/null 2>&1; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$tool" "$out/infopage.png" "$out/helpviewer.png"
else
    echo "Xvfb is not installed: using Qt's offscreen platform" >&2
    QT_QPA_PLATFORM=offscreen "$tool" "$out/infopage.png" "$out/helpviewer.png"
fi
echo "$out/infopage.png"
echo "$out/helpviewer.png"
