#!/usr/bin/env bash
# Starts or stops the Firebird 3.0 server on 127.0.0.1 for the real-server test,
# without systemd. The passwords come from tests/test-settings.env.
#   firebird-server.sh start   set passwords, create the test user, start, wait for port 3050
#   firebird-server.sh stop
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
set -a; . "$here/test-settings.env"; set +a
SECURITY_DB=/var/lib/firebird/3.0/system/security3.fdb
INIT=/etc/init.d/firebird3.0
DATA_DIR=/var/lib/firebird/3.0/data

running() { pgrep -x firebird >/dev/null 2>&1 || pgrep -x fbguard >/dev/null 2>&1; }

stop() {
  if running; then
    "$INIT" stop >/dev/null 2>&1 || true
    pkill -x fbguard 2>/dev/null || true
    pkill -x firebird 2>/dev/null || true
    for _ in $(seq 50); do running || break; sleep 0.1; done
  fi
}

start() {
  stop   # the server holds the security database exclusively
  # Users are set up embedded on the security database while no server runs.
  isql-fb -q -user SYSDBA "$SECURITY_DB" >/dev/null <<SQL
CREATE OR ALTER USER SYSDBA PASSWORD '$NV_TEST_SYSDBA_PASSWORD' USING PLUGIN Srp;
CREATE OR ALTER USER $NV_TEST_DB_USER PASSWORD '$NV_TEST_DB_PASSWORD' USING PLUGIN Srp;
GRANT CREATE DATABASE TO USER $NV_TEST_DB_USER;
COMMIT;
SQL
  mkdir -p "$DATA_DIR" /tmp/firebird
  chown firebird:firebird "$DATA_DIR" /tmp/firebird
  chmod 0770 /tmp/firebird
  mkdir -p /var/run/firebird3.0 && chown firebird:firebird /var/run/firebird3.0
  "$INIT" start >/dev/null
  for _ in $(seq 100); do
    if (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "firebird-server.sh: the server did not open 127.0.0.1:3050" >&2
  return 1
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
