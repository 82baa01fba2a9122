#!/usr/bin/env bash
# Compares the logs two builds' migrations write: runs each build's
# tk7import (mode 17, embedded) on the same generated installation into a
# new target of its own and compares the five logs and the link log line by
# line, the header lines (time of the run, folders) masked. No output after
# the summary line: the same log contents.
#
#   compare-logs.sh BUILD_BEFORE BUILD_AFTER [nv-sample-install options] [-- tk7import options]
set -euo pipefail
b1=${1:?build before}; b2=${2:?build after}; shift 2
generate=(); run=()
while [ $# -gt 0 ]; do
  if [ "$1" = -- ]; then shift; run=("$@"); break; fi
  generate+=("$1"); shift
done
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
"$b2/tools/sample_install/nv-sample-install" "${generate[@]}" "$work/alt" >/dev/null
for side in before after; do
  build=$b1; [ $side = after ] && build=$b2
  "$build/tools/createdb/nv-createdb" --async-writes "$work/$side.fdb" >/dev/null
  status=0
  "$build/src/cli/tk7import" --registry "$work/alt/Norvane.reg" --drive "C:=$work/alt" \
    --settings "$work/$side.ini" --log-dir "$work/log-$side" --mode 17 --db-server embedded \
    --db-name "$work/$side.fdb" --quiet "${run[@]}" >"$work/out-$side.txt" 2>&1 || status=$?
  echo "$side: exit code $status"
  # The log lines name the run's target: the same name on both sides.
  for f in "$work/log-$side"/*.log "$work/log-$side"/*.txt; do
    [ -f "$f" ] || continue
    sed -i -E -e 's/^=== Lauf vom [0-9.]+ [0-9:]+,/=== Lauf vom <time of the run>,/' \
      -e "s#$work/(before|after)#<run>#g" "$f"
  done
done
logs=$(ls "$work/log-before" | grep -E '\.(log|txt)$' | grep -vc '^Ziel vor dem Import ')
lines=$(cat "$work/log-before"/*.log | wc -l)
# Reports, traces and the backup of the target before the run (named by the
# time of the run) are left out.
skip=(-x '*.html' -x '*.json' -x 'ERR *' -x '*trace*' -x 'Ziel vor dem Import *')
if diff -r "${skip[@]}" "$work/log-before" "$work/log-after" >/dev/null; then
  echo "same logs: $logs files, $lines lines in the five logs"
else
  echo "DIFFERENT logs:"
  diff -r "${skip[@]}" "$work/log-before" "$work/log-after" | head -50
  exit 1
fi
