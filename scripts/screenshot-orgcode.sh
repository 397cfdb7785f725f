#!/bin/sh
# Makes a picture of the organisation-code window as it opens from the organisation label of the
# main window, with a few codes used before, under Xvfb (Qt's offscreen platform when Xvfb is not
# installed).
# Usage: scripts/screenshot-orgcode.sh [picture.png]   (default: build/orgcode.png)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/build/orgcode.png}
case $out in /*) ;; *) out=$(pwd)/$out ;; esac

[ -f "$top/build/CMakeCache.txt" ] || cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" --target shot_orgcode -j3 >/dev/null
tool=$top/build/tests/admin/shot_orgcode

if command -v xvfb-run >/dev/null 2>&1; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$tool" "$out"
else
    echo "Xvfb is not installed: using Qt's offscreen platform" >&2
    QT_QPA_PLATFORM=offscreen "$tool" "$out"
fi
echo "$out"
