#!/usr/bin/env bash
# Renders the two HTML pages in a real browser (headless Chromium), whole,
# into docs/: the migration report of a run the target refused some rows of
# (report.png), the report of a run that ended with an error
# (report-failed.png), and the pre-flight page that blocks that run
# (preflight.png). Both runs migrate a small generated installation into
# fresh embedded targets in a temporary folder.
set -euo pipefail
build=${1:?build directory}
root=$(readlink -f "$(dirname "$(readlink -f "$0")")/..")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/tools/sample_install/nv-sample-install" --customers 300 --orders 400 "$work/alt" >/dev/null
sql() { isql-fb -user SYSDBA -q "$1" >/dev/null; }
# tk7import NAME INSTALLATION TARGET [options]: a run or a check with its own log folder.
tk7import() {
  local name=$1 alt=$2 target=$3
  shift 3
  "$build/src/cli/tk7import" --registry "$alt/Norvane.reg" --drive "C:=$alt" \
    --settings "$work/$name.ini" --log-dir "$work/log-$name" --mode 17 \
    --db-server embedded --db-name "$target" --quiet "$@" >"$work/$name.txt" 2>&1 || true
}

# A target that refuses the contact persons called Thomas and every
# customer whose number ends in 7.
"$build/tools/createdb/nv-createdb" --async-writes "$work/refused.fdb" >/dev/null
sql "$work/refused.fdb" <<'SQL'
ALTER TABLE ANSPRECH ADD CONSTRAINT NO_THOMAS CHECK (VORNAME <> 'Thomas');
ALTER TABLE ADRESSEN ADD CONSTRAINT NO_SEVEN CHECK (NOT (ART = 'K' AND NR LIKE '%7'));
SQL
tk7import refused "$work/alt" "$work/refused.fdb"

# An order table cut off in the middle: the check blocks, the run ends in
# the order step with what it wrote before.
cp -a "$work/alt" "$work/damaged"
orders=$(find "$work/damaged" -iname 'Auftrag.db' | head -n 1)
truncate -s $(( $(stat -c %s "$orders") / 2 )) "$orders"
"$build/tools/createdb/nv-createdb" --async-writes "$work/failed.fdb" >/dev/null
tk7import failed-check "$work/damaged" "$work/failed.fdb" --check
tk7import failed "$work/damaged" "$work/failed.fdb"

shot() {
  # A tall window, cut to the page: the whole report, however long.
  chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$work/profile" \
    --window-size=1300,12000 --screenshot="$work/shot.png" "file://$1" 2>/dev/null
  convert "$work/shot.png" -trim +repage -bordercolor white -border 24 "$2"
  echo "$2"
}
page() { find "$work/log-$1" -name "$2" | sort | tail -n 1; }
shot "$(page refused 'Migrationsbericht.html')" "$root/docs/report.png"
shot "$(page failed 'Migrationsbericht 2*.html')" "$root/docs/report-failed.png"
shot "$(page failed-check 'Vorabprüfung.html')" "$root/docs/preflight.png"
