#!/usr/bin/env bash
# The demo migration: writes a sample old installation of both products,
# creates an empty development target database (embedded, no server) and
# runs the headless migration in mode 17 on it. The window on the same data:
#   ./run gui --registry demo-data/alt/Norvane.reg --drive C:=demo-data/alt \
#             --db-server embedded --db-name "$PWD/demo-data/ziel.fdb"
set -euo pipefail
build=${1:?build directory}
shift || true
root=$(dirname "$(dirname "$(readlink -f "$0")")")
demo=$root/demo-data
customers=${NV_DEMO_CUSTOMERS:-1000}

rm -rf "$demo"
mkdir -p "$demo/log"
"$build/tools/sample_install/nv-sample-install" --customers "$customers" "$demo/alt" >/dev/null
# A scratch database: asynchronous writes keep the demo quick.
"$build/tools/createdb/nv-createdb" --async-writes "$demo/ziel.fdb"
echo
status=0
"$build/src/cli/tk7import" --registry "$demo/alt/Norvane.reg" --drive "C:=$demo/alt" \
  --settings "$demo/ImportTK2NK.ini" --log-dir "$demo/log" \
  --mode 17 --db-server embedded --db-name "$demo/ziel.fdb" "$@" || status=$?
echo
echo "Alte Installation: $demo/alt   Zieldatenbank: $demo/ziel.fdb   Rückgabewert: $status"
exit $status
