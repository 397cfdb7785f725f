#!/bin/sh
# Makes a picture of the Log page while a clone runs: the lines its script has printed so far, and
# the running script with its time in the bottom bar, under Xvfb (Qt's offscreen platform when
# Xvfb is not installed). The clone's script is a stand-in that prints git's lines slowly.
# Usage: scripts/screenshot-clonelog.sh [picture.png]   (default: build/clonelog.png)
exec "$(dirname "$0")/shot.sh" shot_clonelog tests/git/shot_clonelog clonelog.png 1280x800 "$@"
