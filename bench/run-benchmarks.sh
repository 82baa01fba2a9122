#!/usr/bin/env bash
# Runs every benchmark executable (bench_*) of the build and prints its figures.
# bench_migration also runs over TCP: against a private Firebird server that
# tests/firebird-server.sh starts for it and stops again by its process id.
set -euo pipefail
build=${1:?build directory}
shift || true
here=$(dirname "$(readlink -f "$0")")
for b in $(find "$build/bench" -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort); do
  echo "== $(basename "$b")"
  if [ "$(basename "$b")" = bench_migration ] && [ -x "${NV_FB_SERVER_BIN:-/usr/sbin/firebird}" ]; then
    env_file=$(mktemp)
    if "$here/../tests/firebird-server.sh" start >"$env_file"; then
      (
        set -a; . "$env_file"; . "$here/../tests/test-settings.env"; set +a
        trap '"$here/../tests/firebird-server.sh" stop "$NV_FB_ROOT"' EXIT
        "$b" --server "$NV_TEST_SERVER" --data-dir "$NV_TEST_DATA_DIR" "$@"
      )
      rm -f "$env_file"
      continue
    fi
    rm -f "$env_file"
    echo "(no private server could be started: embedded only)"
  fi
  "$b" "$@"
done
# Benchmarks print figures; nothing here asserts a time.
