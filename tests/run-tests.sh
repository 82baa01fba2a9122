#!/usr/bin/env bash
# Runs the whole suite: starts a private Firebird server on a free port of
# 127.0.0.1 for the real-server test, runs ctest, stops that server by its
# process id. A Firebird server the machine runs itself is left alone; the
# script checks afterwards that it still runs and that its security database
# (where its passwords live) is unchanged (system-firebird.sh says which
# servers are the machine's).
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
. "$here/system-firebird.sh"
system_state() { (. "$here/test-settings.env"; system_firebird_state); }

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
changed=""
system_firebird_unchanged "$before" "$after" || changed=1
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
