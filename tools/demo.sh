#!/usr/bin/env bash
# The demo migration. Until the migration exists it shows the command line's help.
set -euo pipefail
build=${1:?build directory}
shift || true
"$build/src/cli/tk7import" --help
