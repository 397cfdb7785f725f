#!/bin/sh
# setKnownHosts.sh <host>: adds the SSH host keys of the Git host to ~/.ssh/known_hosts, so that the
# Git scripts can reach it without a question. Only a plain host name is taken ("gitlab.example.com";
# a port after it is left out: SSH keeps its own); anything else is answered as unsupported.
host=${1%%:*}
[ -n "$host" ] || { echo "error: no Git host given"; exit 1; }
case $host in
-* | *[!A-Za-z0-9.-]*) echo "unsupported Git host: $1"; exit 1 ;;
esac
command -v ssh-keyscan >/dev/null 2>&1 || { echo "error: ssh-keyscan not found (install openssh-client)"; exit 1; }
keys=$(ssh-keyscan -T 10 "$host" 2>/dev/null)
[ -n "$keys" ] || { echo "error: no SSH host key received from $host"; exit 1; }
mkdir -p "$HOME/.ssh" && chmod 700 "$HOME/.ssh" && printf '%s\n' "$keys" >>"$HOME/.ssh/known_hosts" ||
    { echo "error: cannot write $HOME/.ssh/known_hosts"; exit 1; }
echo "Added $host to $HOME/.ssh/known_hosts"
