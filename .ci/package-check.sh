#!/usr/bin/env bash
# package-check.sh DEB (as root): installs the package with apt, runs the
# installed tk7import --version and --help and a migration of the small
# fixture with the installed programs only (not the build tree), then purges
# the package and whatever its installation brought along, and checks that
# the machine's installed packages and /usr/bin are as they were.
set -euo pipefail
deb=$(readlink -f "${1:?package file}")
[ "$(id -u)" -eq 0 ] || { echo "package-check.sh installs packages: run it as root" >&2; exit 2; }
if dpkg-query -W -f='${db:Status-Abbrev}' tk7import 2>/dev/null | grep -q '^i'; then
  echo "tk7import is installed already; the check would remove it" >&2
  exit 2
fi
export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -o DPkg::Lock::Timeout=600 -y -qq)
work=$(mktemp -d /tmp/tk7import-package.XXXXXX)
installed() { dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package} ${Version}\n' | awk '$1 ~ /^i/ {print $2, $3}' | sort; }
installed >"$work/packages-before"
ls -A /usr/bin >"$work/bin-before"

restore() {
  local status=$?
  set +e
  "${apt[@]}" purge tk7import >/dev/null
  installed >"$work/packages-after"
  # Dependencies the installation pulled in go again, nothing else.
  local added
  added=$(comm -13 "$work/packages-before" "$work/packages-after" | awk '{print $1}')
  [ -z "$added" ] || "${apt[@]}" purge $added >/dev/null
  installed >"$work/packages-after"
  ls -A /usr/bin >"$work/bin-after"
  if ! diff -u "$work/packages-before" "$work/packages-after" || ! diff -u "$work/bin-before" "$work/bin-after"; then
    echo "the machine is not as it was before the package check" >&2
    status=1
  fi
  for left in /usr/share/tk7import /usr/share/doc/tk7import /usr/share/applications/tk7import.desktop; do
    [ ! -e "$left" ] || { echo "left behind: $left" >&2; status=1; }
  done
  rm -rf "$work"
  exit $status
}
trap restore EXIT

"${apt[@]}" install "$deb" >/dev/null
dpkg -L tk7import | grep -qx /usr/share/tk7import/target.sql

# The installed programs only: no build tree on the path, a home of its own
# (settings and logs land below it), run from outside the source tree.
cd "$work"
export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=$work/home
unset XDG_DATA_HOME NV_DB_PASSWORD
mkdir -p "$HOME"
tk7import --version
help=$(tk7import --help)
grep -q -- '--mode' <<<"$help"
nv-sample-install --small "$work/alt" >/dev/null
nv-createdb --async-writes "$work/ziel.fdb"
status=0
tk7import --quiet --registry "$work/alt/Norvane.reg" --drive "C:=$work/alt" \
  --mode 17 --db-server embedded --db-name "$work/ziel.fdb" >"$work/run.txt" 2>&1 || status=$?
cat "$work/run.txt"
# The small fixture holds rows the database refuses on purpose: 4 is done.
[ "$status" -eq 0 ] || [ "$status" -eq 4 ] || { echo "installed tk7import ended with $status" >&2; exit 1; }
logs=$HOME/.local/share/tk7import
for file in Migrationsbericht.html "Abgewiesene Zeilen.log" "Gekürzte Texte.log" "Warnungen.log"; do
  [ -f "$logs/$file" ] || { echo "installed tk7import wrote no $logs/$file" >&2; exit 1; }
done
grep -q "Programmversion</dt><dd>$(tk7import --version | awk '{print $2}')<" "$logs/Migrationsbericht.html"
echo "package check: installed, migrated the small fixture; now purged again"
