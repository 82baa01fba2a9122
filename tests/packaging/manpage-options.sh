#!/usr/bin/env bash
# manpage-options.sh PROGRAM MANPAGE: every option PROGRAM --help names is
# described in its manual page, so the two cannot drift apart.
set -euo pipefail
program=$1 page=$2
[ -s "$page" ] || { echo "no manual page $page"; exit 1; }
# Help may go to either stream, and its exit code is not this test's concern.
help=$(QT_QPA_PLATFORM=offscreen "$program" --help 2>&1 || true)
options=$(grep -oE '(^|[][[:space:]|(])--?[A-Za-z][A-Za-z0-9-]*' <<<"$help" | sed -E 's/^[][[:space:]|(]//' | sort -u)
[ -n "$options" ] || { echo "$program --help names no options:"; echo "$help"; exit 1; }
# In roff a minus is written \- ; font changes (\fB ... \fR) may surround it.
text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$page")
missing=0
for option in $options; do
  if ! grep -qE -- "(^|[^A-Za-z0-9-])${option}([^A-Za-z0-9-]|$)" <<<"$text"; then
    echo "$(basename "$program") --help names $option, $(basename "$page") does not"
    missing=1
  fi
done
exit $missing
