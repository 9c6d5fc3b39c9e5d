#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the board's tests, from Debian's
# postgresql package: initdb in a temporary folder as a non-root user (the
# package's "postgres" when run as root), listening only on 127.0.0.1 on a
# free port, password authentication. Nothing is left behind.
#
#   pg_cluster.sh start STATE   starts it; STATE/url gets the URL (mode 600)
#   pg_cluster.sh stop STATE    ends it and removes its folder
set -euo pipefail
command=${1:?start or stop}
state=${2:?state folder}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bindir/initdb" ] || { echo "pg_cluster: no PostgreSQL server (apt-get install postgresql)" >&2; exit 1; }

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case $command in
start)
    mkdir -p "$state"
    cluster=$(mktemp -d /tmp/zelm-pg-XXXXXX)
    echo "$cluster" > "$state/cluster"
    [ "$(id -u)" -eq 0 ] && chown postgres "$cluster"
    password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    (umask 077; printf '%s\n' "$password" > "$cluster/pw")
    [ "$(id -u)" -eq 0 ] && chown postgres "$cluster/pw"
    as_owner "$bindir/initdb" -D "$cluster/data" -U board --pwfile="$cluster/pw" --auth-local=trust \
        --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$cluster/initdb.log" 2>&1 \
        || { cat "$cluster/initdb.log" >&2; exit 1; }
    rm -f "$cluster/pw"
    # A free port: taken from the kernel, then let go for the server.
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    as_owner "$bindir/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -s \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $cluster -c fsync=on -c max_connections=200" start
    for _ in $(seq 1 150); do
        "$bindir/pg_isready" -q -h 127.0.0.1 -p "$port" && break
        sleep 0.2
    done
    "$bindir/pg_isready" -q -h 127.0.0.1 -p "$port" || { cat "$cluster/server.log" >&2; exit 1; }
    (umask 077; echo "postgresql://board:$password@127.0.0.1:$port/postgres" > "$state/url")
    echo "pg_cluster: PostgreSQL on 127.0.0.1:$port in $cluster"
    ;;
stop)
    [ -f "$state/cluster" ] || exit 0
    cluster=$(cat "$state/cluster")
    if [ -d "$cluster/data" ]; then
        as_owner "$bindir/pg_ctl" -D "$cluster/data" -s -m fast -w stop || true
    fi
    rm -rf "$cluster" "$state/url" "$state/cluster"
    ;;
*)
    echo "pg_cluster: start or stop" >&2
    exit 2
    ;;
esac
