#!/usr/bin/env bash
# Checks that the private test server leaves another Firebird server alone.
# A second instance with a SYSDBA password of its own stands in for the
# machine's server: after a test instance was started, used and stopped, the
# stand-in still runs under the same process id, its own password still logs
# in and the test password does not. (The security database's bytes are no
# measure: the server writes to it by itself, for instance when it releases
# its cached attachment.)
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
[ -x "${NV_FB_SERVER_BIN:-/usr/sbin/firebird}" ] && command -v isql-fb >/dev/null || { echo "no Firebird server installed: skipped"; exit 77; }

fail() { echo "FAIL: $*" >&2; exit 1; }
alive() { kill -0 "$1" 2>/dev/null && [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" != Z ]; }
login() {  # login PORT PASSWORD DATABASE -> prints the user name or fails
  echo "SELECT 'USER=' || CURRENT_USER FROM RDB\$DATABASE;" |
    isql-fb -q -user SYSDBA -password "$2" "127.0.0.1/$1:$3" 2>&1 | grep -o 'USER=[A-Z0-9]*' || true
}

work=$(mktemp -d)
other_settings=$work/other.env
printf 'NV_TEST_SYSDBA_PASSWORD=Other%s\nNV_TEST_DB_USER=SOMEONE\nNV_TEST_DB_PASSWORD=Someone%s\n' "$RANDOM" "$RANDOM" > "$other_settings"
. "$other_settings"
other_password=$NV_TEST_SYSDBA_PASSWORD
other=$(NV_FB_SETTINGS=$other_settings "$here/firebird-server.sh" start "$work/other")
other_pid=$(echo "$other" | sed -n 's/^NV_FB_PID=//p')
other_port=$(echo "$other" | sed -n 's/^NV_FB_PORT=//p')
trap '"$here/firebird-server.sh" stop "$work/other" || true; rm -rf "$work"' EXIT
echo "CREATE DATABASE '127.0.0.1/$other_port:$work/other/data/o.fdb' USER 'SYSDBA' PASSWORD '$other_password';" | isql-fb -q

# The test instance, as run-tests.sh uses it.
eval "$("$here/firebird-server.sh" start)"
. "$here/test-settings.env"
[ "$NV_FB_PORT" != "$other_port" ] || fail "both instances on one port"
echo "CREATE DATABASE '$NV_TEST_SERVER:$NV_TEST_DATA_DIR/t.fdb' USER '$NV_TEST_DB_USER' PASSWORD '$NV_TEST_DB_PASSWORD';" | isql-fb -q
[ "$(login "$NV_FB_PORT" "$other_password" "$NV_TEST_DATA_DIR/t.fdb")" = "" ] || fail "the stand-in's password opens the test instance"
"$here/firebird-server.sh" stop "$NV_FB_ROOT"
[ ! -e "$NV_FB_ROOT" ] || fail "the test instance's folder is left"
if alive "$NV_FB_PID"; then fail "the test instance still runs"; fi

alive "$other_pid" || fail "the stand-in server was stopped"
[ "$(login "$other_port" "$other_password" "$work/other/data/o.fdb")" = "USER=SYSDBA" ] || fail "the stand-in's password no longer works"
[ "$(login "$other_port" "$NV_TEST_SYSDBA_PASSWORD" "$work/other/data/o.fdb")" = "" ] || fail "the test password opens the stand-in"
echo "the other server runs on under pid $other_pid with its own password"
