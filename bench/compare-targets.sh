#!/usr/bin/env bash
# Compares what two builds' migrations write, table by table: runs each
# build's bench_migration on the same generated installation size with
# --dump (every table's rows, sorted, without the LFDNR column) and shows
# the differences. No output after the summary line: the same rows.
#
#   compare-targets.sh BUILD_BEFORE BUILD_AFTER [bench_migration options]
#   compare-targets.sh --dumps DUMP_BEFORE DUMP_AFTER
# Keys drawn in blocks leave other LFDNR values behind; columns that refer
# to a key hold the same value as long as nothing else drew from the
# generator meanwhile.
set -euo pipefail
if [ "${1:-}" = --dumps ]; then
  before=${2:?dump folder before}; after=${3:?dump folder after}
else
  b1=${1:?build before}; b2=${2:?build after}; shift 2
  work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
  before=$work/before; after=$work/after
  "$b1/bench/migration/bench_migration" --no-forced --dump "$before" "$@" >/dev/null
  "$b2/bench/migration/bench_migration" --no-forced --dump "$after" "$@" >/dev/null
fi
# Columns the database fills with the time of the run (defaults) differ
# between two runs: the moments of the day the runs happened are masked.
# Columns that hold another row's LFDNR are masked like LFDNR itself: the
# key values drawn can differ between two runs of one build (seen on the
# mail users' rights), so the values differ while the rows are the same.
for f in "$before"/*.txt "$after"/*.txt; do
  sed -i -E -e "s/=$(date +%d.%m.%Y) [0-9]{2}:[0-9]{2}:[0-9]{2}\|/=<time of the run>|/g" \
    -e 's/([A-Z0-9_]*LFDNR)=[0-9]+\|/\1=<key>|/g' "$f"
  sort -o "$f" "$f"
done
tables=$(ls "$before" | wc -l)
rows=$(cat "$before"/*.txt | wc -l)
if diff -r "$before" "$after" >/dev/null; then
  echo "same rows: $tables tables, $rows rows (without LFDNR)"
else
  echo "DIFFERENT rows (tables: $tables, rows before: $rows):"
  # head ends the pipe early on long differences: that is no error of diff.
  diff -r "$before" "$after" | head -50 || true
  exit 1
fi
