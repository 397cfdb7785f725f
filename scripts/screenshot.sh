#!/bin/sh
# Builds one of the picture tools in tests/ and runs it under Xvfb (Qt's offscreen platform when Xvfb
# is not installed). Called by the screenshot-<page>.sh scripts.
# Usage: scripts/screenshot.sh <tool target> <tool path below build/> <picture.png>
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
target=$1
tool=$top/build/$2
out=$3
case $out in /*) ;; *) out=$(pwd)/$out ;; esac

[ -f "$top/build/CMakeCache.txt" ] || cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" --target "$target" -j3 >/dev/null

if command -v xvfb-run >/dev/null 2>&1; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$tool" "$out"
else
    echo "Xvfb is not installed: using Qt's offscreen platform" >&2
    QT_QPA_PLATFORM=offscreen "$tool" "$out"
fi
echo "$out"
