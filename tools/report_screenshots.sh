#!/usr/bin/env bash
# Renders the demo's pre-flight page and migration report in a real browser
# (headless Chromium) and saves them as docs/preflight.png and docs/report.png.
# The check runs on the fresh demo installation and its empty target, then the
# demo migrates it.
set -euo pipefail
build=${1:?build directory}
root=$(dirname "$(readlink -f "$0")")/..
demo=$root/demo-data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/tools/demo.sh" "$build" --check >/dev/null || true
cp "$demo/log/Vorabprüfung.html" "$work/"
"$root/tools/demo.sh" "$build" >/dev/null || true
cp "$work/Vorabprüfung.html" "$demo/log/"
shot() {
  chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$work/profile" \
    --window-size=1300,"$3" --screenshot="$2" "file://$1" 2>/dev/null
  echo "$2"
}
shot "$demo/log/Migrationsbericht.html" "$root/docs/report.png" 2300
shot "$demo/log/Vorabprüfung.html" "$root/docs/preflight.png" 1500
