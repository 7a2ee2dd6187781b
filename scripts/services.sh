#!/usr/bin/env bash
# Throwaway database servers for the tests: a PostgreSQL 15 and a Firebird 3 server, both listening on
# loopback only, each with its own data under build/services/ (nothing of the machine-wide clusters
# is used or changed).
#
#   scripts/services.sh start   start both (idempotent: a running server is left as it is)
#   scripts/services.sh stop    stop both; nothing of ours is left running
#   scripts/services.sh env     print `export NAME=value` lines for the running servers, for eval
#   scripts/services.sh status  say which servers run
#
# The passwords are chosen when a server's data is first created: TESSARY_PG_PASSWORD and
# TESSARY_FB_PASSWORD when set, else random. They are recorded beside the data (mode 600) so
# `env` always reports the ones the servers really have.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
services_dir=${TESSARY_SERVICES_DIR:-$repo/build/services}
case "$services_dir" in /*) ;; *) services_dir=$PWD/$services_dir ;; esac

pg_bin=/usr/lib/postgresql/15/bin
pg_user=tessary
pg_database=tessary_test
fb_database_name=tessary_test
pg_first_port=${TESSARY_PG_FIRST_PORT:-55432}
pg_dir=$services_dir/pg

fb_server=/usr/sbin/firebird
fb_home=/usr/lib/x86_64-linux-gnu/firebird/3.0
fb_user=SYSDBA
fb_first_port=${TESSARY_FB_FIRST_PORT:-55433}
fb_dir=$services_dir/fb

# How many ports above the first one are tried when another program holds it.
port_attempts=40
# Seconds a server may take to accept connections.
start_timeout=60

log() { echo "services: $*" >&2; }
die() { log "error: $*"; exit 1; }

random_password() { tr -dc 'A-Za-z0-9' </dev/urandom | head -c 20 || true; }

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Next port from $1 on that nothing listens on; ports at or above the ones our other server uses
# are fine because each server checks before binding and retries on a clash.
free_port_from() {
  local port=$1 end=$(($1 + port_attempts * 2))
  while [ "$port" -lt "$end" ]; do
    if ! port_in_use "$port"; then echo "$port"; return 0; fi
    port=$((port + 2))
  done
  return 1
}

# True when process $1 has a listening TCP socket on port $2 (read from /proc, so no extra tools).
listens_on() {
  local pid=$1 port inodes
  port=$(printf '%04X' "$2")
  inodes=$(find "/proc/$pid/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | tr -dc '0-9\n')
  [ -n "$inodes" ] || return 1
  awk -v port=":$port" -v inodes="$inodes" '
    BEGIN { n = split(inodes, list, "\n"); for (i = 1; i <= n; i++) if (list[i] != "") want[list[i]] = 1 }
    $4 == "0A" && substr($2, length($2) - 4) == port && ($10 in want) { found = 1 }
    END { exit found ? 0 : 1 }' /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

is_root() { [ "$(id -u)" -eq 0 ]; }

# ---------------------------------------------------------------------------------------------------
# PostgreSQL. The server refuses to run as root, so as root it runs as the `postgres` account. That
# account must be able to reach the data folder; when a parent of build/ is closed to it (a clone in a
# mode-700 temporary folder), the data lives in a folder of its own under /tmp and build/services/pg/data
# is a link to it.

# Run from / so the tools never start in a folder the postgres account cannot enter.
pg_as_owner() {
  if is_root; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}

pg_data() {
  if [ -L "$pg_dir/data" ]; then readlink -f "$pg_dir/data"; else echo "$pg_dir/data"; fi
}

pg_running() {
  local data
  data=$(pg_data)
  [ -f "$data/postmaster.pid" ] && pg_as_owner "$pg_bin/pg_ctl" status -D "$data" >/dev/null 2>&1
}

pg_prepare_data_folder() {
  mkdir -p "$pg_dir"
  if [ -L "$pg_dir/data" ] && [ ! -d "$(readlink -f "$pg_dir/data")" ]; then
    rm -f "$pg_dir/data"  # its /tmp folder was cleaned away; start over
  fi
  [ -e "$pg_dir/data" ] && return 0
  if is_root; then
    mkdir -m 700 "$pg_dir/data"
    chown postgres:postgres "$pg_dir/data"
    if ! runuser -u postgres -- test -w "$pg_dir/data"; then
      rmdir "$pg_dir/data"
      local outside
      outside=$(mktemp -d "${TMPDIR:-/tmp}/tessary-pg.XXXXXX")
      chmod 711 "$outside"
      mkdir -m 700 "$outside/data"
      chown postgres:postgres "$outside/data"
      ln -s "$outside/data" "$pg_dir/data"
      log "postgres cannot reach $pg_dir; its data lives in $outside/data"
    fi
  else
    mkdir -m 700 "$pg_dir/data"
  fi
}

pg_init() {
  local data=$1 password pwfile
  password=${TESSARY_PG_PASSWORD:-$(random_password)}
  pwfile=$(mktemp "$data/../pwfile.XXXXXX")
  printf '%s\n' "$password" >"$pwfile"
  if is_root; then chown postgres "$pwfile"; fi
  log "creating the PostgreSQL cluster in $data"
  if ! pg_as_owner "$pg_bin/initdb" -D "$data" -U "$pg_user" --pwfile="$pwfile" -E UTF8 --locale=C.UTF-8 \
       --auth-host=scram-sha-256 --auth-local=scram-sha-256 --no-sync >"$pg_dir/initdb.log" 2>&1; then
    rm -f "$pwfile"
    cat "$pg_dir/initdb.log" >&2
    die "initdb failed"
  fi
  rm -f "$pwfile"
  # Loopback only, no Unix socket (its path would depend on where the clone lives), and no waiting
  # for the disk: the data is thrown away.
  pg_as_owner tee -a "$data/postgresql.conf" >/dev/null <<'EOF'

# tessary test server
listen_addresses = '127.0.0.1'
unix_socket_directories = ''
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
EOF
  pg_as_owner tee "$data/pg_hba.conf" >/dev/null <<'EOF'
# TYPE  DATABASE  USER  ADDRESS        METHOD
host    all       all   127.0.0.1/32   scram-sha-256
EOF
  (umask 077; printf '%s\n' "$password" >"$pg_dir/password")
}

pg_start() {
  pg_prepare_data_folder
  local data port attempt
  data=$(pg_data)
  if pg_running; then
    log "PostgreSQL already runs on port $(cat "$pg_dir/port")"
    return 0
  fi
  if [ ! -f "$data/PG_VERSION" ] || [ ! -f "$pg_dir/password" ]; then
    find "$data" -mindepth 1 -delete
    pg_init "$data"
  fi
  port=$pg_first_port
  for attempt in $(seq 1 "$port_attempts"); do
    port=$(free_port_from "$port") || die "no free port for PostgreSQL from $pg_first_port on"
    rm -f "$data/server.log"
    if pg_as_owner "$pg_bin/pg_ctl" start -D "$data" -l "$data/server.log" -w -t "$start_timeout" \
         -o "-p $port" >/dev/null 2>&1; then
      echo "$port" >"$pg_dir/port"
      break
    fi
    if ! grep -q 'could not bind\|Address already in use' "$data/server.log" 2>/dev/null; then
      tail -n 20 "$data/server.log" >&2 || true
      die "PostgreSQL did not start"
    fi
    port=$((port + 2))
  done
  pg_running || die "PostgreSQL did not start (no free port found)"
  local pgpass
  pgpass=$(cat "$pg_dir/password")
  if [ -z "$(PGPASSWORD=$pgpass "$pg_bin/psql" -h 127.0.0.1 -p "$port" -U "$pg_user" -d postgres -tAXq \
               -c "select 1 from pg_database where datname = '$pg_database'")" ]; then
    PGPASSWORD=$pgpass "$pg_bin/createdb" -h 127.0.0.1 -p "$port" -U "$pg_user" -E UTF8 "$pg_database" \
      || die "could not create database $pg_database"
  fi
  log "PostgreSQL runs on 127.0.0.1:$port"
}

pg_stop() {
  [ -e "$pg_dir/data" ] || return 0
  local data pid
  data=$(pg_data)
  [ -f "$data/postmaster.pid" ] || return 0
  pid=$(head -n 1 "$data/postmaster.pid")
  if pg_running; then
    pg_as_owner "$pg_bin/pg_ctl" stop -D "$data" -m fast -w -t 30 >/dev/null 2>&1 || true
  fi
  # A server that did not answer the fast shutdown is ended the hard way, by its own pid only.
  if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = postgres ]; then
    kill -KILL "$pid" 2>/dev/null || true
  fi
  # Data kept outside build/ would outlive the clone: it is thrown away, the next start makes it anew.
  if [ -L "$pg_dir/data" ]; then
    rm -rf "$(dirname "$data")"
    rm -f "$pg_dir/data" "$pg_dir/password" "$pg_dir/port"
  fi
  log "PostgreSQL stopped"
}

# ---------------------------------------------------------------------------------------------------
# Firebird. The SuperServer runs as a plain background process with a root folder of its own
# (FIREBIRD points at it), so its configuration, security database and lock files are private; the
# machine-wide server is never touched. Databases are restricted to build/services/fb/data.

fb_pid() { cat "$fb_dir/firebird.pid" 2>/dev/null || true; }

fb_running() {
  local pid
  pid=$(fb_pid)
  [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$fb_server" ]
}

fb_env() {
  env FIREBIRD="$fb_dir/root" FIREBIRD_LOCK="$fb_dir/lock" LANG=C "$@"
}

fb_write_config() {
  local port=$1 entry
  mkdir -p "$fb_dir/root" "$fb_dir/data" "$fb_dir/lock" "$fb_dir/system"
  for entry in intl plugins UDF firebird.msg plugins.conf; do
    ln -sfn "$fb_home/$entry" "$fb_dir/root/$entry"
  done
  cat >"$fb_dir/root/firebird.conf" <<EOF
# Written by scripts/services.sh on every start.
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $fb_dir/system/security3.fdb
DatabaseAccess = Restrict $fb_dir/data
UdfAccess = None
ExternalFileAccess = None
AuthServer = Srp
UserManager = Srp
WireCrypt = Enabled
ServerMode = Super
EOF
  cat >"$fb_dir/root/databases.conf" <<EOF
security.db = $fb_dir/system/security3.fdb
{
  RemoteAccess = false
}
EOF
}

fb_init_security() {
  local secdb=$fb_dir/system/security3.fdb password
  password=${TESSARY_FB_PASSWORD:-$(random_password)}
  rm -f "$secdb"
  log "creating the Firebird security database"
  {
    echo "create database '$secdb';" | fb_env isql-fb -q
    fb_env isql-fb -q -user "$fb_user" -i /usr/share/firebird/3.0/security.sql "$secdb"
    printf "create or alter user %s password '%s' using plugin Srp;\ncommit;\n" "$fb_user" "$password" \
      | fb_env isql-fb -q -user "$fb_user" "$secdb"
  } >"$fb_dir/init.log" 2>&1 || { cat "$fb_dir/init.log" >&2; die "could not create the Firebird security database"; }
  (umask 077; printf '%s\n' "$password" >"$fb_dir/password")
  rm -f "$fb_dir/data/$fb_database_name.fdb"  # made for the old password's owner; made anew below
}

fb_start() {
  if fb_running; then
    log "Firebird already runs on port $(cat "$fb_dir/port")"
    return 0
  fi
  [ -x "$fb_server" ] || die "$fb_server is missing (package firebird3.0-server)"
  rm -f "$fb_dir/firebird.pid"
  local port=$fb_first_port attempt pid waited started=0
  fb_write_config "$port"
  if [ ! -f "$fb_dir/system/security3.fdb" ] || [ ! -f "$fb_dir/password" ]; then
    fb_init_security
  fi
  for attempt in $(seq 1 "$port_attempts"); do
    port=$(free_port_from "$port") || die "no free port for Firebird from $fb_first_port on"
    fb_write_config "$port"
    : >"$fb_dir/server.log"
    (cd "$fb_dir" && exec setsid env FIREBIRD="$fb_dir/root" FIREBIRD_LOCK="$fb_dir/lock" LANG=C \
       "$fb_server" </dev/null >>"$fb_dir/server.log" 2>&1) &
    pid=$!
    echo "$pid" >"$fb_dir/firebird.pid"
    waited=0
    # Firebird keeps retrying a port that is taken, so give up on it after a while and move on.
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 150 ]; do
      if listens_on "$pid" "$port"; then started=1; break; fi
      sleep 0.1
      waited=$((waited + 1))
    done
    [ "$started" = 1 ] && break
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -f "$fb_dir/firebird.pid"
    port=$((port + 2))  # most likely another program took the port just now
  done
  [ "$started" = 1 ] || { cat "$fb_dir/server.log" >&2; die "Firebird did not start"; }
  echo "$port" >"$fb_dir/port"
  local database=$fb_dir/data/$fb_database_name.fdb
  if [ ! -f "$database" ]; then
    printf "create database '127.0.0.1/%s:%s' user '%s' password '%s' default character set UTF8;\n" \
        "$port" "$database" "$fb_user" "$(cat "$fb_dir/password")" \
      | fb_env isql-fb -q >"$fb_dir/createdb.log" 2>&1 \
      || { cat "$fb_dir/createdb.log" >&2; die "could not create $database"; }
  fi
  log "Firebird runs on 127.0.0.1:$port"
}

fb_stop() {
  fb_running || { rm -f "$fb_dir/firebird.pid"; return 0; }
  local pid waited=0
  pid=$(fb_pid)
  kill -TERM "$pid" 2>/dev/null || true
  while [ -e "/proc/$pid" ] && [ "$waited" -lt 200 ]; do sleep 0.1; waited=$((waited + 1)); done
  if [ -e "/proc/$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -f "$fb_dir/firebird.pid"
  log "Firebird stopped"
}

# ---------------------------------------------------------------------------------------------------

print_env() {
  if pg_running; then
    printf 'export TESSARY_PG_HOST=127.0.0.1\n'
    printf 'export TESSARY_PG_PORT=%q\n' "$(cat "$pg_dir/port")"
    printf 'export TESSARY_PG_USER=%q\n' "$pg_user"
    printf 'export TESSARY_PG_PASSWORD=%q\n' "$(cat "$pg_dir/password")"
    printf 'export TESSARY_PG_DB=%q\n' "$pg_database"
  fi
  if fb_running; then
    printf 'export TESSARY_FB_HOST=127.0.0.1\n'
    printf 'export TESSARY_FB_PORT=%q\n' "$(cat "$fb_dir/port")"
    printf 'export TESSARY_FB_DATABASE=%q\n' "$fb_dir/data/$fb_database_name.fdb"
    printf 'export TESSARY_FB_USER=%q\n' "$fb_user"
    printf 'export TESSARY_FB_PASSWORD=%q\n' "$(cat "$fb_dir/password")"
  fi
}

case "${1:-}" in
  start)
    mkdir -p "$services_dir"
    pg_start
    fb_start
    ;;
  stop)
    status=0
    pg_stop || status=1
    fb_stop || status=1
    exit "$status"
    ;;
  env)
    print_env
    ;;
  status)
    if pg_running; then echo "PostgreSQL: running on 127.0.0.1:$(cat "$pg_dir/port")"; else echo "PostgreSQL: stopped"; fi
    if fb_running; then echo "Firebird: running on 127.0.0.1:$(cat "$fb_dir/port")"; else echo "Firebird: stopped"; fi
    ;;
  *)
    echo "usage: $0 start|stop|env|status" >&2
    exit 2
    ;;
esac
