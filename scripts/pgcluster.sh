#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster on a unix socket only.
#   pgcluster.sh start DIR PORT   -> prints the superuser password on stdout
#   pgcluster.sh stop DIR
set -euo pipefail
bin=/usr/lib/postgresql/15/bin
cmd=$1; dir=$2
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
case "$cmd" in
  start)
    port=$3
    mkdir -p "$dir/sock"
    pw=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    printf '%s\n' "$pw" > "$dir/pw"
    chmod 700 "$dir"; chmod 600 "$dir/pw"
    [ "$(id -u)" -eq 0 ] && chown -R postgres: "$dir"
    as_pg "$bin/initdb" -D "$dir/data" -U postgres --locale=C.UTF-8 -E UTF8 \
      --auth-local=scram-sha-256 --auth-host=scram-sha-256 --pwfile="$dir/pw" >"$dir/initdb.log" 2>&1
    as_pg "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -k $dir/sock -p $port -c max_connections=300 -c fsync=off" start >/dev/null
    [ "$(id -u)" -eq 0 ] && chmod 755 "$dir" "$dir/sock"
    echo "$pw"
    ;;
  stop)
    as_pg "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    ;;
esac
