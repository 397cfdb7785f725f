#!/bin/sh
# Builds a picture tool of the tests and runs it under Xvfb (Qt's offscreen platform when Xvfb is
# not installed); the screenshot-*.sh scripts name the tool.
# Usage: scripts/shot.sh <target> <tool below build/> <default picture name> <screen WxH> [picture.png]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
target=$1 tool=$top/build/$2 name=$3 screen=$4
out=${5:-$top/build/$name}
case $out in /*) ;; *) out=$(pwd)/$out ;; esac

[ -f "$top/build/CMakeCache.txt" ] || cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" --target "$target" -j3 >/dev/null

if command -v xvfb-run >/dev/null 2>&1; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 ${screen}x24" "$tool" "$out"
else
    echo "Xvfb is not installed: using Qt's offscreen platform" >&2
    QT_QPA_PLATFORM=offscreen "$tool" "$out"
fi
echo "$out"
