#!/bin/sh
# Every quoted include of the files a layering map lists (cmake/LayeringMap.cmake), found the way
# the compiler finds it: first in the including file's own folder, then in the include folders, in
# their order. A bare "TForm1.h" in core/window/ is core/window/TForm1.h as much as "core/window/TForm1.h" or
# "../window/TForm1.h" is, so all of them count. The layering check and the include graph read this.
# Usage: scripts/include-edges.sh <layering map>
# Prints one line per include and one per pair of units that include each other:
#   edge <library> <file> <included> <its library> <verdict>
#       verdict: own (same library), down (a library it links, directly or through others),
#       up (any other library), unlisted (a file of the source tree no library lists),
#       outside (found outside the source tree, e.g. the generated folder: no library's),
#       unresolved (found nowhere listed: the compiler looks in the system's folders)
#   loop <unit> <unit> <file> <included> <file> <included>
#       A unit is a header with its sources (A.h, A.cpp, A_linux.cpp); two units loop when each
#       includes the other: the files name one include each way.
# Paths in the source tree are relative to it; others are absolute.
set -u
map=${1:?usage: include-edges.sh <layering map>}
[ -r "$map" ] || { echo "include-edges.sh: cannot read $map" >&2; exit 2; }
case $map in /*) ;; *) map=$(pwd)/$map ;; esac
root=$(awk '$1 == "root" { print $2; exit }' "$map")
# A relative root is relative to the map's own folder.
if [ -z "$root" ] || ! cd "$(dirname "$map")" || ! cd "$root"; then
    echo "include-edges.sh: $map names no source folder (root) that exists" >&2
    exit 2
fi
root=$(pwd)

tmp=$(mktemp) || exit 2
trap 'rm -f "$tmp"' EXIT

# Each include with the places it may be, in the compiler's order, tab-separated.
awk -v root="$root" '
    function normalise(path,    abs, n, parts, out, k, i, result) {
        abs = substr(path, 1, 1) == "/"
        n = split(path, parts, "/")
        k = 0
        for (i = 1; i <= n; i++) {
            if (parts[i] == "" || parts[i] == ".")
                continue
            if (parts[i] == "..") {
                if (k > 0 && out[k] != "..") { k--; continue }
                if (abs) continue
            }
            out[++k] = parts[i]
        }
        result = ""
        for (i = 1; i <= k; i++)
            result = result (i > 1 ? "/" : "") out[i]
        return abs ? "/" result : result
    }
    # Below the source folder a place is written relative to it, as the map writes its files; what
    # the build writes stays absolute, as it belongs to no library.
    function place(path) {
        path = normalise(substr(path, 1, 1) == "/" ? path : root "/" path)
        if (build != "" && (path == build || index(path, build "/") == 1)) return path
        if (path == root) return "."
        if (index(path, root "/") == 1) return substr(path, length(root) + 2)
        return path
    }
    $1 == "build" { build = normalise(substr($2, 1, 1) == "/" ? $2 : root "/" $2) }
    $1 == "include" { dirs[++ndirs] = $2 }
    $1 == "src" { lib[++nsrc] = $2; file[nsrc] = $3 }
    END {
        for (s = 1; s <= nsrc; s++) {
            folder = file[s]
            if (!sub(/\/[^\/]*$/, "", folder))
                folder = "."
            while ((status = (getline line < file[s])) > 0) {
                if (!match(line, /^[ \t]*#[ \t]*include[ \t]*"[^"]*"/))
                    continue
                spelled = substr(line, RSTART, RLENGTH)
                sub(/^[^"]*"/, "", spelled)
                sub(/"$/, "", spelled)
                out = lib[s] "\t" file[s] "\t" spelled
                if (substr(spelled, 1, 1) == "/")
                    out = out "\t" place(spelled)
                else {
                    out = out "\t" place(folder "/" spelled)
                    for (d = 1; d <= ndirs; d++)
                        out = out "\t" place(dirs[d] "/" spelled)
                }
                print out
            }
            if (status < 0) {
                print "include-edges.sh: cannot read " file[s] > "/dev/stderr"
                failed = 1
            }
            close(file[s])
        }
        exit failed ? 2 : 0
    }' "$map" >"$tmp" || exit 2

# The first place that holds the file.
tab=$(printf '\t')
while IFS=$tab read -r lib file spelled places; do
    found=
    rest=$places
    while [ -n "$rest" ]; do
        candidate=${rest%%"$tab"*}
        [ "$candidate" = "$rest" ] && rest= || rest=${rest#*"$tab"}
        if [ -f "$candidate" ]; then
            found=$candidate
            break
        fi
    done
    printf '%s\t%s\t%s\t%s\n' "$lib" "$file" "$spelled" "$found"
done <"$tmp" | awk -F '\t' -v mapfile="$map" '
    function unit(path) {
        sub(/\.[^.\/]*$/, "", path)
        sub(/_linux$/, "", path)
        return path
    }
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
        lib = $1; file = $2; spelled = $3; found = $4
        if (found == "") {
            print "edge", lib, file, spelled, "-", "unresolved"
            next
        }
        if (substr(found, 1, 1) == "/") {
            print "edge", lib, file, found, "-", "outside"
            next
        }
        if (!(found in owner)) {
            print "edge", lib, file, found, "-", "unlisted"
            next
        }
        to = owner[found]
        print "edge", lib, file, found, to, (to == lib ? "own" : ((lib, to) in uses) ? "down" : "up")
        a = unit(file); b = unit(found)
        if (a != b && !((a, b) in via)) {
            via[a, b] = file " " found
            pairs[++npairs] = a SUBSEP b
        }
    }
    END {
        for (p = 1; p <= npairs; p++) {
            split(pairs[p], ab, SUBSEP)
            if (ab[1] < ab[2] && ((ab[2], ab[1]) in via))
                print "loop", ab[1], ab[2], via[ab[1], ab[2]], via[ab[2], ab[1]]
        }
    }'
