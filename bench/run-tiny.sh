#!/usr/bin/env bash
# Runs every benchmark of the build once at a tiny size, as the README calls
# them, and the target comparison of the build with itself, so a benchmark
# that no longer runs (or counts nothing) is noticed. Checks exit codes and
# that the figures count rows; no time is asserted.
#   run-tiny.sh BUILD
set -uo pipefail
build=${1:?build directory}
here=$(dirname "$(readlink -f "$0")")
out=$(mktemp)
trap 'rm -f "$out"' EXIT
failed=0

# bench [ARGS...]: runs $build/bench/*/NAME; missing programs (pxlib not
# installed) are skipped.
run() {
  local name=$1; shift
  local program
  program=$(find "$build/bench" -maxdepth 2 -type f -name "$name" -perm -u+x | head -n 1)
  if [ -z "$program" ]; then
    echo "-- $name: not built, skipped"
    return
  fi
  echo "== $name $*"
  if ! "$program" "$@" >"$out" 2>&1; then
    cat "$out"
    echo "FAILED: $name $* (exit code $?)"
    failed=1
    return
  fi
  cat "$out"
}
# Fails when the last output has a line matching the pattern.
refuse() {
  if grep -E "$1" "$out" >/dev/null; then
    echo "FAILED: $2"
    failed=1
  fi
}

run bench_addresses 60
refuse '^Import[A-Za-z]+ +0 rows written' "bench_addresses counted no rows for a step"
run bench_convert
run bench_db 2000
run bench_throw_trace --throws 2000 --articles 30 --orders 40 --customers 30
run bench_import --articles 30 --orders 40 --positions 2 --purchase-orders 5 --customers 30 --raw-rows 2000 \
  --bookkeeping 50 --archived-bookkeeping 10
run bench_mail --emails 30 --raw-rows 2000
run bench_mail_base --users 2 --folders-per-user 2 --raw-rows 2000
run bench_mail_bodies --emails 30 --digest
run bench_migration --customers 30 --articles 30 --orders 40 --emails 40 --raw-rows 2000 --no-forced
run bench_keys 3000 300
run bench_paradox 3000

echo "== compare-targets.sh (the build with itself)"
if ! "$here/compare-targets.sh" "$build" "$build" --customers 30 --articles 30 --orders 40 --emails 40 --raw-rows 2000 >"$out" 2>&1; then
  cat "$out"
  echo "FAILED: compare-targets.sh of one build with itself"
  failed=1
else
  cat "$out"
  refuse '^DIFFERENT' "compare-targets.sh found differences between one build and itself"
fi

echo "== compare-logs.sh (the build with itself)"
if ! "$here/compare-logs.sh" "$build" "$build" --customers 30 --articles 30 --orders 40 --emails 40 >"$out" 2>&1; then
  cat "$out"
  echo "FAILED: compare-logs.sh of one build with itself"
  failed=1
else
  cat "$out"
fi
exit $failed
