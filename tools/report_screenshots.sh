#!/usr/bin/env bash
# Renders the demo's migration report and pre-flight page in a real browser
# (headless Chromium) and saves them as docs/report.png and docs/preflight.png.
# Runs the demo first when its report is missing.
set -euo pipefail
build=${1:?build directory}
root=$(dirname "$(readlink -f "$0")")/..
demo=$root/demo-data
if [ ! -f "$demo/log/Migrationsbericht.html" ]; then
  "$root/tools/demo.sh" "$build" >/dev/null || true
fi
if [ ! -f "$demo/log/Vorabprüfung.html" ]; then
  "$build/src/cli/tk7import" --registry "$demo/alt/Norvane.reg" --drive "C:=$demo/alt" \
    --settings "$demo/ImportTK2NK.ini" --log-dir "$demo/log" --mode 17 \
    --db-server embedded --db-name "$demo/ziel.fdb" --check --quiet >/dev/null || true
fi
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
shot() {
  chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$profile" \
    --window-size=1300,"$3" --screenshot="$2" "file://$1" 2>/dev/null
  echo "$2"
}
shot "$demo/log/Migrationsbericht.html" "$root/docs/report.png" 1900
shot "$demo/log/Vorabprüfung.html" "$root/docs/preflight.png" 1500
