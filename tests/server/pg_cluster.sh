#!/usr/bin/env bash
# A throw-away PostgreSQL for the server's tests and benchmarks: initdb into a temporary
# folder, served on a Unix socket in that folder and a free loopback port, stopped and removed
# at the end. As root it runs as "nobody" (initdb refuses root).
#   pg_cluster.sh start STATE   starts a cluster; STATE gets URL=, DIR=, PORT= lines
#   pg_cluster.sh stop STATE    stops it and removes its folder (nothing to do when none runs)
#   pg_cluster.sh down STATE    stops the server only (the fault benchmarks)
#   pg_cluster.sh up STATE      starts it again on the same port
# SLAPDUEL_PG_FSYNC=off trades durability for speed (the tests' default is on).
set -euo pipefail
cmd=${1:?usage: pg_cluster.sh start|stop|down|up STATE}
state=${2:?usage: pg_cluster.sh start|stop|down|up STATE}

bindir=""
for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V); do
  [ -x "$d/initdb" ] && bindir=$d
done
if [ -z "$bindir" ]; then
  echo "pg_cluster: PostgreSQL is not installed (Debian package postgresql; scripts/setup.sh installs it)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
  else
    "$@"
  fi
}

pg_ctl_start() {
  as_owner "$bindir/pg_ctl" -D "$DIR/data" -l "$DIR/log" -w -t 30 \
    -o "-c port=$PORT -c listen_addresses=127.0.0.1 -c unix_socket_directories=$DIR -c max_connections=400 -c fsync=${SLAPDUEL_PG_FSYNC:-on} -c shared_buffers=256MB" \
    start >/dev/null
}

case "$cmd" in
start)
  [ -f "$state" ] && "$0" stop "$state" || true
  DIR=$(mktemp -d /tmp/slapduel-pg.XXXXXX)
  chmod 0755 "$DIR"
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$DIR"
  if ! as_owner "$bindir/initdb" -D "$DIR/data" -U slapduel --auth=trust -E UTF8 --locale=C.UTF-8 >"$DIR/initdb.log" 2>&1; then
    echo "pg_cluster: initdb failed:" >&2
    cat "$DIR/initdb.log" >&2
    rm -rf "$DIR"
    exit 1
  fi
  for try in 1 2 3 4 5; do
    PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    if pg_ctl_start; then
      mkdir -p "$(dirname "$state")"
      printf 'URL=postgresql://slapduel@127.0.0.1:%s/postgres\nDIR=%s\nPORT=%s\n' "$PORT" "$DIR" "$PORT" >"$state"
      echo "pg_cluster: PostgreSQL up on 127.0.0.1:$PORT ($DIR)"
      exit 0
    fi
  done
  echo "pg_cluster: PostgreSQL did not start:" >&2
  cat "$DIR/log" >&2 || true
  rm -rf "$DIR"
  exit 1
  ;;
stop | down | up)
  [ -f "$state" ] || exit 0
  DIR=$(sed -n 's/^DIR=//p' "$state")
  PORT=$(sed -n 's/^PORT=//p' "$state")
  case "$cmd" in
  up) pg_ctl_start ;;
  down) as_owner "$bindir/pg_ctl" -D "$DIR/data" -m fast -w stop >/dev/null ;;
  stop)
    as_owner "$bindir/pg_ctl" -D "$DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
    case "$DIR" in /tmp/slapduel-pg.*) rm -rf "$DIR" ;; esac
    rm -f "$state"
    ;;
  esac
  ;;
*)
  echo "pg_cluster: unknown command $cmd" >&2
  exit 2
  ;;
esac
