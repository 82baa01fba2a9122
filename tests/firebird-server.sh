#!/usr/bin/env bash
# A private Firebird 3.0 server for the real-server test and the benchmarks.
#
# It never touches the machine's own Firebird server: the instance gets a root
# folder of its own (configuration copied from the package, its own security
# database holding the test users of tests/test-settings.env, its own lock and
# temporary folders), listens on a free port of 127.0.0.1 chosen at start, and
# is stopped by its process id. Nothing is run as a service.
#
#   firebird-server.sh start [FOLDER]
#       Starts an instance in FOLDER (default: a new folder under $TMPDIR or
#       /tmp) and prints shell assignments on stdout:
#         NV_FB_ROOT=...      the instance's folder (pass it to stop)
#         NV_FB_PID=...       the server's process id
#         NV_FB_PORT=...      its port on 127.0.0.1
#         NV_TEST_SERVER=127.0.0.1/PORT   the server part of a connection string
#         NV_TEST_DATA_DIR=...            a folder the server may create databases in
#       Use it as: eval "$(tests/firebird-server.sh start)"
#   firebird-server.sh stop FOLDER
#       Stops the instance of FOLDER by its process id and removes the folder.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
# NV_FB_SETTINGS names another settings file (other passwords) where needed.
set -a; . "${NV_FB_SETTINGS:-$here/test-settings.env}"; set +a

FB_LIB=${NV_FB_LIB_DIR:-/usr/lib/x86_64-linux-gnu/firebird/3.0}
FB_CONF=${NV_FB_CONF_DIR:-/etc/firebird/3.0}
SERVER_BIN=${NV_FB_SERVER_BIN:-/usr/sbin/firebird}

die() { echo "firebird-server.sh: $*" >&2; exit 1; }

# (Output captured whole: with pipefail, grep -q ending a pipe early would
# make the listing's exit status count.)
# A process that ended but was not yet reaped (a zombie) no longer runs.
alive() { kill -0 "$1" 2>/dev/null && [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" != Z ]; }

port_in_use() { [ -n "$(ss -Htln "sport = :$1" 2>/dev/null)" ]; }

free_port() {
  local p
  for _ in $(seq 200); do
    p=$(( 20000 + RANDOM % 40000 ))
    port_in_use "$p" || { echo "$p"; return 0; }
  done
  die "no free port on 127.0.0.1"
}

# The environment under which every program of this instance runs: the
# instance's folder as configuration root and its own lock folder, so neither
# the server nor isql-fb here ever opens a file of the machine's server.
# NV_FB_UNMARKED=1 leaves out the marker NV_FB_INSTANCE, so the instance looks
# like a private server another program started (tests of the suite's check).
instance_env() {
  local root=$1
  echo "FIREBIRD=$root FIREBIRD_LOCK=$root/lock FIREBIRD_TMP=$root/tmp FIREBIRD_MSG=$root" \
       "$([ "${NV_FB_UNMARKED:-0}" = 1 ] || echo "NV_FB_INSTANCE=$root")"
}

start() {
  [ -x "$SERVER_BIN" ] || die "$SERVER_BIN is missing (package firebird3.0-server)"
  command -v isql-fb >/dev/null || die "isql-fb is missing (package firebird3.0-utils)"
  local root=${1:-}
  if [ -z "$root" ]; then
    root=$(mktemp -d "${TMPDIR:-/tmp}/nv-firebird.XXXXXX")
  else
    mkdir -p "$root"
    [ -z "$(ls -A "$root")" ] || die "$root is not empty"
  fi
  root=$(readlink -f "$root")
  mkdir -p "$root/lock" "$root/tmp" "$root/data"
  chmod 0700 "$root"

  # Configuration copied from the package, then pointed at this folder.
  local f
  for f in plugins.conf fbtrace.conf fbintl.conf; do
    [ -f "$FB_CONF/$f" ] && cp "$FB_CONF/$f" "$root/$f"
  done
  # Everything else (messages, plugins) is found through this folder too:
  # links to the package's. The character sets ("$(root)/intl/fbintl" in
  # fbintl.conf) need a real copy: the engine resolves a linked module's path
  # and then no longer finds it under the name it was asked for.
  local entry
  for entry in "$FB_LIB"/*; do
    case "$(basename "$entry")" in *.conf | intl) continue ;; esac
    ln -s "$entry" "$root/$(basename "$entry")"
  done
  mkdir "$root/intl"
  cp "$FB_LIB"/intl/libfbintl.so "$root/intl/"
  local port
  port=$(free_port)
  {
    cat "$FB_CONF/firebird.conf"
    echo
    echo "# private test instance"
    echo "RemoteServicePort = $port"
    echo "RemoteBindAddress = 127.0.0.1"
    echo "SecurityDatabase = $root/security3.fdb"
    echo "TempDirectories = $root/tmp"
  } > "$root/firebird.conf"
  echo "security.db = $root/security3.fdb" > "$root/databases.conf"

  # Its own security database with the test users, made without any server.
  # shellcheck disable=SC2046
  env $(instance_env "$root") isql-fb -q >/dev/null <<SQL
CREATE DATABASE '$root/security3.fdb' USER 'SYSDBA';
CREATE USER SYSDBA PASSWORD '$NV_TEST_SYSDBA_PASSWORD' USING PLUGIN Srp;
CREATE USER $NV_TEST_DB_USER PASSWORD '$NV_TEST_DB_PASSWORD' USING PLUGIN Srp;
GRANT CREATE DATABASE TO USER $NV_TEST_DB_USER;
COMMIT;
SQL

  # shellcheck disable=SC2046
  env $(instance_env "$root") setsid "$SERVER_BIN" </dev/null >"$root/server.out" 2>&1 &
  local pid=$!
  echo "$pid" > "$root/server.pid"
  echo "$port" > "$root/server.port"
  for _ in $(seq 100); do
    alive "$pid" || { cat "$root/server.out" >&2; rm -rf -- "$root"; die "the server ended at start"; }
    local listening
    listening=$(ss -Htlnp "sport = :$port" 2>/dev/null || true)
    if [[ $listening == *"pid=$pid,"* ]]; then
      echo "NV_FB_ROOT=$root"
      echo "NV_FB_PID=$pid"
      echo "NV_FB_PORT=$port"
      echo "NV_TEST_SERVER=127.0.0.1/$port"
      echo "NV_TEST_DATA_DIR=$root/data"
      return 0
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do alive "$pid" || break; sleep 0.1; done
  rm -rf -- "$root"
  die "the server did not open 127.0.0.1:$port"
}

stop() {
  local root=${1:?usage: firebird-server.sh stop FOLDER}
  [ -f "$root/server.pid" ] || die "$root holds no instance started by this script"
  local pid
  pid=$(cat "$root/server.pid")
  # Only our own process: the pid must still run the server binary with this
  # instance's folder as its configuration root.
  if alive "$pid" && [ "$(readlink -f "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$SERVER_BIN")" ] &&
     tr '\0' '\n' 2>/dev/null < "/proc/$pid/environ" | grep -qx "FIREBIRD=$root"; then
    kill -TERM "$pid"
    for _ in $(seq 100); do alive "$pid" || break; sleep 0.1; done
    if alive "$pid"; then kill -KILL "$pid"; fi
  fi
  rm -rf -- "$root"
}

case "${1:-}" in
  start) start "${2:-}" ;;
  stop) stop "${2:-}" ;;
  *) echo "usage: $0 start [FOLDER] | stop FOLDER" >&2; exit 2 ;;
esac
