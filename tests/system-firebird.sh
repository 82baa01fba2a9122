# What the machine's own Firebird server looks like, for run-tests.sh to
# check that the suite left it alone (sourced, not run).
#
# The machine's server is one the service manager started (its control group
# is a system service, or it runs under the package's account "firebird"), or
# one whose configuration names the system's security database, where the
# machine's passwords live. A private server of anyone else (its own
# configuration root and security database, like tests/firebird-server.sh
# starts) may start and stop while the suite runs; it is not the machine's.

SYSTEM_SECURITY_DB=${NV_SYSTEM_SECURITY_DB:-/var/lib/firebird/3.0/system/security3.fdb}

# The security database a Firebird process uses, from its configuration root
# (FIREBIRD in its environment, else the package's); empty when unknown.
firebird_security_db() {
  local p=$1 root conf db
  [ -r "/proc/$p/environ" ] || return 0
  root=$(tr '\0' '\n' 2>/dev/null < "/proc/$p/environ" | sed -n 's/^FIREBIRD=//p' | tail -1)
  conf=${root:-/etc/firebird/3.0}/firebird.conf
  db=$(sed -n 's/^[[:space:]]*SecurityDatabase[[:space:]]*=[[:space:]]*//p' "$conf" 2>/dev/null | tail -1 | sed 's/[[:space:]]*$//')
  echo "${db:-/var/lib/firebird/3.0/system/security3.fdb}"
}

is_system_firebird() {
  local p=$1 db
  grep -q '/system\.slice/.*\.service' "/proc/$p/cgroup" 2>/dev/null && return 0
  [ "$(stat -c %U "/proc/$p" 2>/dev/null)" = firebird ] && return 0
  db=$(firebird_security_db "$p")
  [ -n "$db" ] && [ "$(readlink -m "$db")" = "$(readlink -m "$SYSTEM_SECURITY_DB")" ]
}

# Its server processes, the identity of its security database file, and
# whether the test SYSDBA password opens each of its servers. While the same
# server process runs it holds its security database exclusively, so nothing
# outside could have changed a password there; the login attempt shows the
# suite did not set its own. (The file's bytes are no measure: the server
# writes to it by itself.) Needs isql-fb and the test password in
# NV_TEST_SYSDBA_PASSWORD.
system_firebird_state() {
  local pids p port answer
  pids=$(pgrep -x 'firebird|fbguard' 2>/dev/null | while read -r p; do
    if is_system_firebird "$p"; then echo "$p"; fi
  done | sort -n | tr '\n' ' ')
  echo "processes: ${pids:-none}"
  [ -f "$SYSTEM_SECURITY_DB" ] && echo "security database: inode $(stat -c %i "$SYSTEM_SECURITY_DB")"
  for p in $pids; do
    for port in $(ss -Htlnp 2>/dev/null | grep "pid=$p," | awk '{print $4}' | sed 's/.*://' | sort -u); do
      answer=$(echo "QUIT;" | isql-fb -q -user SYSDBA -password "$NV_TEST_SYSDBA_PASSWORD" \
                 "127.0.0.1/$port:/nonexistent/nv-login-check.fdb" 2>&1 || true)
      case "$answer" in
        *"user name and password are not defined"*) echo "port $port: the test password is refused" ;;
        *) echo "port $port: the test password is accepted" ;;
      esac
    done
  done
}

# Whether every server process and port seen before is there as before; a
# server that appeared meanwhile is no change.
system_firebird_unchanged() {
  local before=$1 after=$2 p line
  for p in $(echo "$before" | sed -n 's/^processes: //p'); do
    [ "$p" = none ] || echo "$after" | sed -n 's/^processes: //p' | tr ' ' '\n' | grep -qx "$p" || return 1
  done
  while read -r line; do
    case "$line" in "security database:"* | "port "*) echo "$after" | grep -qxF "$line" || return 1 ;; esac
  done <<< "$before"
  return 0
}
