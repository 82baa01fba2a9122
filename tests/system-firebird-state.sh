#!/usr/bin/env bash
# Checks which Firebird servers the suite's end check counts as the
# machine's: another user's private server, running when the suite starts and
# stopping during it, is none of its business; a server whose configuration
# names the system's security database is (a stand-in's security database
# plays the system's here, so the machine's own is never touched).
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
[ -x "${NV_FB_SERVER_BIN:-/usr/sbin/firebird}" ] && command -v isql-fb >/dev/null || { echo "no Firebird server installed: skipped"; exit 77; }

fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
printf 'NV_TEST_SYSDBA_PASSWORD=Other%s\nNV_TEST_DB_USER=SOMEONE\nNV_TEST_DB_PASSWORD=Someone%s\n' "$RANDOM" "$RANDOM" > "$work/other.env"
trap '"$here/firebird-server.sh" stop "$work/other" 2>/dev/null || true; rm -rf "$work"' EXIT
. "$here/test-settings.env"
. "$here/system-firebird.sh"

# Another user's private server, without the marker of this project's instances.
other=$(NV_FB_UNMARKED=1 NV_FB_SETTINGS=$work/other.env "$here/firebird-server.sh" start "$work/other")
other_pid=$(echo "$other" | sed -n 's/^NV_FB_PID=//p')
tr '\0' '\n' < "/proc/$other_pid/environ" | grep -q '^NV_FB_INSTANCE=' && fail "the stand-in carries the marker"

before=$(system_firebird_state)
echo "$before" | grep '^processes:' | tr ' ' '\n' | grep -qx "$other_pid" &&
  fail "another user's private server counts as the machine's: $before"
counted=$(NV_SYSTEM_SECURITY_DB=$work/other/security3.fdb bash -c ". '$here/system-firebird.sh'; system_firebird_state")
echo "$counted" | grep '^processes:' | tr ' ' '\n' | grep -qx "$other_pid" ||
  fail "a server using the system's security database is not counted: $counted"

"$here/firebird-server.sh" stop "$work/other"
after=$(system_firebird_state)
system_firebird_unchanged "$before" "$after" || fail "a private server that stopped counts as a change: $before / $after"
# A server of the machine's that stops is a change.
system_firebird_unchanged "processes: $other_pid" "processes: none" && fail "a stopped server of the machine's is no change"
echo "only the machine's servers count"
