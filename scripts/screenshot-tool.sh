#!/bin/sh
# Builds one of the picture tools and runs it under Xvfb (Qt's offscreen platform when Xvfb is not
# installed). Used by the screenshot-*.sh scripts.
# Usage: scripts/screenshot-tool.sh <tool target> <its folder below build/> <picture.png>
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
target=$1
folder=$2
out=$3
case $out in /*) ;; *) out=$(pwd)/$out ;; esac

[ -f "$top/build/CMakeCache.txt" ] || cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" --target "$target" -j3 >/dev/null
tool=$top/build/$folder/$target

if command -v xvfb-run >/dev/null 2>&1; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$tool" "$out"
else
    echo "Xvfb is not installed: using Qt's offscreen platform" >&2
    QT_QPA_PLATFORM=offscreen "$tool" "$out"
fi
echo "$out"
