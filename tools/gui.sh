#!/usr/bin/env bash
# Starts the wizard ImportTK2NK under a virtual X display (Xvfb).
#   tools/gui.sh BUILD_DIR [program options...]
# The options are the program's own (--registry, --drive, --settings, ...).
# With NV_GUI_SCREENSHOT=FILE.png the screen is saved after NV_GUI_WAIT
# seconds (default 3) and the program is ended; otherwise it runs until its
# window is closed (reach the display with a VNC server or x11vnc).
set -euo pipefail
build=${1:?build directory}
shift || true
program="$build/src/app/ImportTK2NK"
[ -x "$program" ] || { echo "not built: $program" >&2; exit 1; }

# The first display number without a lock file.
display=99
while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done

Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
echo "Xvfb on display :$display"

export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
if [ -n "${NV_GUI_SCREENSHOT:-}" ]; then
  "$program" "$@" &
  app=$!
  sleep "${NV_GUI_WAIT:-3}"
  import -window root "$NV_GUI_SCREENSHOT"
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  echo "screenshot: $NV_GUI_SCREENSHOT"
else
  "$program" "$@"
fi
