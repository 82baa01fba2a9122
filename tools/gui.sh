#!/usr/bin/env bash
# Starts the wizard ImportTK2NK under a virtual X display (Xvfb).
#   tools/gui.sh BUILD_DIR [program options...]
# The options are the program's own (--registry, --drive, --settings, ...).
# With NV_GUI_SCREENSHOT=FILE.png the screen is saved after NV_GUI_WAIT
# seconds (default 3) and the program is ended; otherwise it runs until its
# window is closed (reach the display with a VNC server or x11vnc).
#
#   tools/gui.sh BUILD_DIR --screenshots DIR
# walks the window on a fresh demo installation (written to a temporary
# folder, migrated into a fresh embedded database) and saves every page and
# dialog as a PNG in DIR: page1.png, page2.png, message-box-check.png,
# folder-dialog.png, file-dialog.png, message-box-preflight.png,
# page2-after-check.png, page3.png, message-box-run-N.png and
# page3-after-run.png. No display is needed for that.
set -euo pipefail
build=${1:?build directory}
shift || true
program="$build/src/app/ImportTK2NK"
[ -x "$program" ] || { echo "not built: $program" >&2; exit 1; }

if [ "${1:-}" = "--screenshots" ]; then
  shots=$(readlink -f "${2:?folder for the pictures}")
  demo=$(mktemp -d)
  trap 'rm -rf "$demo"' EXIT
  mkdir -p "$demo/log" "$shots"
  "$build/tools/sample_install/nv-sample-install" "$demo/alt" >/dev/null
  "$build/tools/createdb/nv-createdb" --async-writes "$demo/ziel.fdb" >/dev/null
  # Fixed paths in the pictures: the demo folder is shown as C:.
  QT_QPA_PLATFORM=offscreen "$program" --registry "$demo/alt/Norvane.reg" --drive "C:=$demo/alt" \
    --settings "$demo/ImportTK2NK.ini" --log-dir "$demo/log" \
    --db-server embedded --db-name "$demo/ziel.fdb" --screenshots "$shots" 2>/dev/null
  exit 0
fi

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
