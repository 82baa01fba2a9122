#!/usr/bin/env bash
# Runs every benchmark executable (bench_*) of the build and prints its figures.
set -euo pipefail
build=${1:?build directory}
shift || true
for b in $(find "$build/bench" -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort); do
  echo "== $(basename "$b")"
  "$b" "$@"
done
