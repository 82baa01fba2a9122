#!/usr/bin/env bash
# Runs the whole suite: starts a private Firebird server on a free port of
# 127.0.0.1 for the real-server test, runs ctest, stops that server by its
# process id. A Firebird server the machine runs itself is left alone; the
# script checks afterwards that it still runs and that its security database
# (where its passwords live) is unchanged.
#
# To run the real-server test against an existing server instead, set
# NV_TEST_SERVER (e.g. "dbhost" or "127.0.0.1/3050"), NV_TEST_DATA_DIR (a
# folder on that server where the test user may create databases),
# NV_TEST_DB_USER and NV_TEST_DB_PASSWORD before calling this script.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
build=${1:?build directory}
shift || true

export QT_QPA_PLATFORM=offscreen
SYSTEM_SECURITY_DB=/var/lib/firebird/3.0/system/security3.fdb

# What the machine's own Firebird looks like: its server processes (every
# firebird/fbguard process that no firebird-server.sh started), the identity
# of its security database file, and whether the test SYSDBA password opens
# each of its servers. While the same server process runs it holds its
# security database exclusively, so nothing outside could have changed a
# password there; the login attempt shows the suite did not set its own.
# (The file's bytes are no measure: the server writes to it by itself.)
system_state() {
  local pids p port answer
  pids=$(pgrep -x 'firebird|fbguard' 2>/dev/null | while read -r p; do
    [ -r "/proc/$p/environ" ] || continue
    tr '\0' '\n' 2>/dev/null < "/proc/$p/environ" | grep -q '^NV_FB_INSTANCE=' || echo "$p"
  done | sort -n | tr '\n' ' ')
  echo "processes: ${pids:-none}"
  [ -f "$SYSTEM_SECURITY_DB" ] && echo "security database: inode $(stat -c %i "$SYSTEM_SECURITY_DB")"
  for p in $pids; do
    for port in $(ss -Htlnp 2>/dev/null | grep "pid=$p," | awk '{print $4}' | sed 's/.*://' | sort -u); do
      answer=$(echo "QUIT;" | isql-fb -q -user SYSDBA -password "$(. "$here/test-settings.env"; echo "$NV_TEST_SYSDBA_PASSWORD")" \
                 "127.0.0.1/$port:/nonexistent/nv-login-check.fdb" 2>&1 || true)
      case "$answer" in
        *"user name and password are not defined"*) echo "port $port: the test password is refused" ;;
        *) echo "port $port: the test password is accepted" ;;
      esac
    done
  done
}

before=$(system_state)
instance=""
if [ -n "${NV_TEST_SERVER:-}" ]; then
  echo "run-tests.sh: the real-server test uses the server $NV_TEST_SERVER" >&2
elif settings=$("$here/firebird-server.sh" start); then
  eval "$settings"
  instance=$NV_FB_ROOT
  export NV_TEST_SERVER NV_TEST_DATA_DIR
  set -a; . "$here/test-settings.env"; set +a
  echo "run-tests.sh: private Firebird server pid $NV_FB_PID on $NV_TEST_SERVER" >&2
else
  echo "run-tests.sh: no Firebird server; the real-server test skips itself" >&2
fi

status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@" || status=$?

[ -z "$instance" ] || "$here/firebird-server.sh" stop "$instance"
after=$(system_state)
# Every server process and port seen before must be there as before; a
# Firebird process that appeared meanwhile (another user's) is no change.
changed=""
for p in $(echo "$before" | sed -n 's/^processes: //p'); do
  [ "$p" = none ] || echo "$after" | sed -n 's/^processes: //p' | tr ' ' '\n' | grep -qx "$p" || changed=1
done
while read -r line; do
  case "$line" in "security database:"* | "port "*) echo "$after" | grep -qxF "$line" || changed=1 ;; esac
done <<< "$before"
if [ -n "$changed" ]; then
  echo "run-tests.sh: the machine's Firebird server changed during the tests" >&2
  echo "before: $before" >&2
  echo "after:  $after" >&2
  status=1
else
  echo "run-tests.sh: the machine's Firebird server is as before:" >&2
  echo "$before" | sed 's/^/  /' >&2
fi
exit "$status"
