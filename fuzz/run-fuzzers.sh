#!/usr/bin/env bash
# Runs each fuzzer (fuzz_*) for a bounded time: ./run fuzz [SECONDS [NAME...]]
# With NAMEs (e.g. fuzz_ini) only those run. Each keeps its corpus in
# BUILD/fuzz-corpus/NAME; findings are written to BUILD/fuzz-findings/NAME.
set -euo pipefail
build=${1:?build directory}
seconds=${2:-60}
shift 2 || shift $#
here=$(dirname "$(readlink -f "$0")")
# Undefined behaviour ends a run like a crash does.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
for f in $(find "$build/fuzz" -maxdepth 2 -type f -name 'fuzz_*' -perm -u+x | sort); do
  name=$(basename "$f")
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
  corpus="$build/fuzz-corpus/$name"
  findings="$build/fuzz-findings/$name"
  mkdir -p "$corpus" "$findings"
  seeds="$here/${name#fuzz_}-seeds"
  echo "== $name for ${seconds}s"
  "$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) 2>&1 |
    grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|Done|fuzz check failed' || true
done
