#!/bin/sh
# gExtra2.sh <folder> <folder> <file>: the deployment's own extra Git command 2. This sample only
# shows the arguments it got, one a line; a deployment puts its own command here.
echo "gExtra2.sh got $# argument(s):"
for a in "$@"; do printf '[%s]\n' "$a"; done
