#!/bin/sh
# No include runs from a lower library to a higher one: each library's files include only its own
# headers and those of the libraries it links, directly or through others (the graph in the
# README). Every quoted include counts, however it is spelled: "TForm1.h" beside the including
# file, "core/window/TForm1.h" and "../window/TForm1.h" all reach the same header. And no two units (a
# header with its sources) include each other, within a library as much as across: each would
# call into the other, so neither can be understood, tested or moved alone.
# CMake writes the map of libraries, links, files and include folders into the build folder;
# CTest runs this with that map (and tests/layering/ runs it on small trees of its own).
# Usage: scripts/check-layering.sh <build>/layering.txt
set -u
map=${1:?usage: check-layering.sh <build>/layering.txt}
edges=$(sh "$(dirname "$0")/include-edges.sh" "$map") || exit 2
printf '%s\n' "$edges" | awk '
    $1 == "edge" && $6 == "up" {
        print $3 " (" $2 ") includes " $4 " (" $5 ")"
        bad = 1
    }
    $1 == "edge" && $6 == "unlisted" {
        print $3 ": includes " $4 ", which no library lists"
        bad = 1
    }
    $1 == "loop" {
        print $2 " and " $3 " include each other: " $4 " includes " $5 ", " $6 " includes " $7
        bad = 1
    }
    END { exit bad }'
