#!/bin/sh
# Makes a picture of the Log page after the commit history of a repository was shown, with one
# commit id selected, under Xvfb (Qt's offscreen platform when Xvfb is not installed).
# Usage: scripts/screenshot-logpage.sh [picture.png]   (default: build/logpage.png)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/build/logpage.png}
case $out in /*) ;; *) out=$(pwd)/$out ;; esac

[ -f "$top/build/CMakeCache.txt" ] || cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" --target shot_logpage -j3 >/dev/null
tool=$top/build/tests/git/shot_logpage

if command -v xvfb-run >/dev/null 2>&1; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$tool" "$out"
else
    echo "Xvfb is not installed: using Qt's offscreen platform" >&2
    QT_QPA_PLATFORM=offscreen "$tool" "$out"
fi
echo "$out"
