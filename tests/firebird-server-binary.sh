#!/usr/bin/env bash
# Prints the path of a Firebird server binary for the private test instance
# (tests/firebird-server.sh): the machine's own when the package
# firebird3.0-server is installed, else the one binary taken out of that
# package into FOLDER without installing it. Installed, the package would
# start and enable a server of the machine's own as a service; the tests
# need only the binary (the engine comes with firebird3.0-server-core).
#
#   firebird-server-binary.sh FOLDER
set -euo pipefail
folder=${1:?usage: firebird-server-binary.sh FOLDER}
installed=/usr/sbin/firebird
if [ -x "$installed" ]; then
  echo "$installed"
  exit 0
fi
# The binary must be of the engine's version.
version=$(dpkg-query -W -f='${Version}' firebird3.0-server-core 2>/dev/null) ||
  { echo "firebird-server-binary.sh: firebird3.0-server-core is not installed" >&2; exit 1; }
binary=$folder/$version/usr/sbin/firebird
if [ ! -x "$binary" ]; then
  download=$(mktemp -d)
  trap 'rm -rf -- "$download"' EXIT
  # apt downloads as its own user where it may write there.
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$download"; fi
  (cd "$download" && apt-get download -q "firebird3.0-server=$version" >&2)
  mkdir -p "$folder/$version"
  dpkg-deb --fsys-tarfile "$download"/firebird3.0-server_*.deb | tar -x -C "$folder/$version" ./usr/sbin/firebird
fi
echo "$binary"
