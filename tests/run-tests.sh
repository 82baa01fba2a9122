#!/usr/bin/env bash
# Runs the whole suite: starts the Firebird server on 127.0.0.1 for the one
# real-server test, runs ctest, stops the server again.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
build=${1:?build directory}
shift || true

export QT_QPA_PLATFORM=offscreen
if "$here/firebird-server.sh" start; then
  trap '"$here/firebird-server.sh" stop' EXIT
  set -a; . "$here/test-settings.env"; set +a
  export NV_TEST_SERVER=127.0.0.1
else
  echo "run-tests.sh: no Firebird server; the real-server test skips itself" >&2
fi
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
