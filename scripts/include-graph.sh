#!/bin/sh
# Draws the includes between the project's libraries as Graphviz text: a box for each library
# with the folders its files lie in, an arrow for each library whose files include another's
# headers, labelled with the number of those includes. An arrow that runs up (to a library the
# includer does not link, directly or through others) is red, and the graph's comments name each
# such include and each pair of units (a header with its sources) that include each other.
# Usage: scripts/include-graph.sh <build>/layering.txt > includes.dot; dot -Tsvg includes.dot > includes.svg
# (dot is in Debian's graphviz; the text reads without it too).
set -u
map=${1:?usage: include-graph.sh <build>/layering.txt}
edges=$(sh "$(dirname "$0")/include-edges.sh" "$map") || exit 2
printf '%s\n' "$edges" | awk -v mapfile="$map" '
    BEGIN {
        while ((getline line < mapfile) > 0) {
            n = split(line, f, " ")
            if (f[1] == "lib") {
                order[++nlibs] = f[2]
            } else if (f[1] == "src") {
                folder = f[3]
                if (!sub(/\/[^\/]*$/, "/", folder))
                    folder = "./"
                if (!((f[2], folder) in seen)) {
                    seen[f[2], folder] = 1
                    folders[f[2]] = folders[f[2]] (folders[f[2]] == "" ? "" : " ") folder
                }
            }
        }
    }
    $1 == "edge" && ($6 == "down" || $6 == "up") {
        if (!(($2, $5) in count))
            arrows[++narrows] = $2 SUBSEP $5
        count[$2, $5]++
        if ($6 == "up") {
            up[$2, $5] = 1
            ups[++nups] = $3 " (" $2 ") includes " $4 " (" $5 ")"
        }
    }
    $1 == "loop" {
        loops[++nloops] = $2 " and " $3 ": " $4 " includes " $5 ", " $6 " includes " $7
    }
    END {
        print "digraph includes {"
        print "    node [shape=box, fontname=\"sans\"];"
        for (i = 1; i <= nlibs; i++)
            printf "    \"%s\" [label=\"%s\\n%s\"];\n", order[i], order[i], folders[order[i]]
        for (i = 1; i <= narrows; i++) {
            split(arrows[i], ab, SUBSEP)
            printf "    \"%s\" -> \"%s\" [label=\"%d\"%s];\n", ab[1], ab[2], count[ab[1], ab[2]],
                ((ab[1], ab[2]) in up) ? ", color=red, fontcolor=red" : ""
        }
        if (nups == 0)
            print "    // No arrow runs up."
        for (i = 1; i <= nups; i++)
            print "    // Up: " ups[i]
        if (nloops == 0)
            print "    // No two units include each other."
        for (i = 1; i <= nloops; i++)
            print "    // Units that include each other: " loops[i]
        print "}"
    }'
