#!/bin/sh
# No include runs from a lower library to a higher one: each library's files include only its own
# headers and those of the libraries it links, directly or through others (the graph in the
# README). CMake writes the map of libraries, links and files into the build folder; CTest runs
# this with that map.
# Usage: scripts/check-layering.sh <build>/layering.txt
set -u
map=${1:?usage: check-layering.sh <build>/layering.txt}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top" || exit 2
awk '$1 == "src" { print $2, $3 }' "$map" | while read -r lib file; do
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file" |
        while read -r included; do
            echo "inc $lib $file $included"
        done
done | awk -v mapfile="$map" '
    BEGIN {
        while ((getline line < mapfile) > 0) {
            n = split(line, f, " ")
            if (f[1] == "lib") {
                libs[f[2]] = 1
                for (i = 3; i <= n; i++)
                    uses[f[2], f[i]] = 1
            } else if (f[1] == "src") {
                owner[f[3]] = f[2]
            }
        }
        # What a library links through others it may use too.
        for (changed = 1; changed;) {
            changed = 0
            for (a in libs)
                for (b in libs)
                    if ((a, b) in uses)
                        for (c in libs)
                            if (((b, c) in uses) && !((a, c) in uses)) {
                                uses[a, c] = 1
                                changed = 1
                            }
        }
    }
    {
        lib = $2; file = $3; included = $4
        if (!(included in owner)) {
            if (system("test -e \"" included "\"") == 0) {
                print file ": includes " included ", which no library lists"
                bad = 1
            }
            next
        }
        if (owner[included] != lib && !((lib, owner[included]) in uses)) {
            print file " (" lib ") includes " included " (" owner[included] ")"
            bad = 1
        }
    }
    END { exit bad }'
