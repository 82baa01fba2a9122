#!/usr/bin/env bash
# Runs each fuzzer (fuzz_*) for a bounded time: ./run fuzz [SECONDS]
set -euo pipefail
build=${1:?build directory}
seconds=${2:-60}
here=$(dirname "$(readlink -f "$0")")
for f in $(find "$build/fuzz" -maxdepth 2 -type f -name 'fuzz_*' -perm -u+x | sort); do
  name=$(basename "$f")
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  seeds="$here/${name#fuzz_}-seeds"
  echo "== $name for ${seconds}s"
  "$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) 2>&1 | grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|Done' || true
done
