#!/usr/bin/env bash
# Where a migration's processor time goes: runs the headless migration
# (mode 17, embedded, asynchronous writes) of a generated installation under
# `perf record` (sampled on the processor clock, with call stacks) and prints
# the shares by thread and kind of work (shares.py). perf comes with
# `./run bench` (Debian's linux-perf).
#
#   profile-migration.sh BUILD [nv-sample-install options] [-- tk7import options]
# Default installation: bench_migration's (2000 customers and articles,
# 10000 sales documents, 20000 e-mails).
set -euo pipefail
build=$(readlink -f "${1:?build directory}")
shift
here=$(dirname "$(readlink -f "$0")")
command -v perf >/dev/null || { echo "profile-migration.sh: perf is missing (./run bench installs it)" >&2; exit 1; }
sample=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do sample+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
[ ${#sample[@]} -gt 0 ] || sample=(--customers 2000 --articles 2000 --orders 10000 --purchase-orders 1000)
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
"$build/tools/sample_install/nv-sample-install" "${sample[@]}" "$work/alt" >/dev/null
"$build/tools/createdb/nv-createdb" --async-writes "$work/target.fdb" >/dev/null
mkdir "$work/log"
perf record -q -F 499 -e cpu-clock --call-graph dwarf,16384 -o "$work/perf.data" -- \
  "$build/src/cli/tk7import" --registry "$work/alt/Norvane.reg" --drive "C:=$work/alt" \
  --settings "$work/none.ini" --log-dir "$work/log" --mode 17 --db-server embedded \
  --db-name "$work/target.fdb" --cache ja --backup nein --quiet "$@" >/dev/null
perf script -i "$work/perf.data" -F tid,ip,sym 2>/dev/null | python3 "$here/shares.py" 499
