#!/usr/bin/env bash
# program-version.sh RELEASE PROGRAM...: every program prints "NAME RELEASE"
# for --version and ends with 0, the release the package is built with.
set -uo pipefail
release=$1
shift
failed=0
for program in "$@"; do
  name=$(basename "$program")
  out=$(QT_QPA_PLATFORM=offscreen "$program" --version 2>&1)
  status=$?
  if [ "$status" -ne 0 ] || [ "$out" != "$name $release" ]; then
    echo "$name --version: exit $status, printed: $out (expected: $name $release)"
    failed=1
  fi
done
exit $failed
