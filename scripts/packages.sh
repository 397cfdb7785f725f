#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is missing (dbus-daemon:
# a private session bus for the desktop portal test).
# Usage: scripts/packages.sh [extra packages...]
set -eu

# chromium: the app-mode browser's end-to-end test (skipped without it); sqlite3: that test reads the
# browser's history database afterwards. qt6-base-private-dev: clicks queued as the window system
# queues them, for the tests and benchmarks of input during busy work.
# xdg-utils, shared-mime-info: the desktop's program for a file type, asked before a file is opened.
# pkgconf, libxcb1-dev, libxcb-keysyms1-dev: the global hot keys' key grabs under X11.
# xvfb, xauth, xdotool, openbox: the tests that press keys on a private X server (openbox frames,
# places and minimizes the windows as a desktop does), and the pictures.
# inotify-tools: inotifywait, the reference of bench_watcher.
# qgit, iproute2: bench_startup's reference (qgit opening a repository) and the loopback of the network
# namespace it starts each program in (ip).
packages="cmake g++ make git openssh-client curl libssl-dev libgl-dev \
qt6-base-dev qt6-base-private-dev qt6-httpserver-dev qt6-websockets-dev chromium sqlite3 dbus-daemon xdg-utils \
shared-mime-info pkgconf libxcb1-dev libxcb-keysyms1-dev xvfb xauth xdotool openbox inotify-tools qgit iproute2 $*"

missing=
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    as_root=
elif command -v sudo >/dev/null 2>&1; then
    as_root=sudo
else
    echo "These Debian packages are missing and this user cannot install them:$missing" >&2
    exit 1
fi
$as_root apt-get update -qq
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq --no-install-recommends $missing
