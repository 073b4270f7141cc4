#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the Debian package with ./package.sh and checks it as Debian and a
# desktop would: lintian without errors or warnings, the AppStream
# description, the menu entry, the capture service's unit, and that the
# programs run from the package's own layout and print its version.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/dependencies.sh
install_dependencies build package check_package

./package.sh
deb=$(ls build-package/e1logger_*.deb)
version=$(dpkg-deb -f "$deb" Version)

echo "lintian $deb"
lintian --fail-on error,warning "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

for metainfo in "$root"/usr/share/metainfo/*.metainfo.xml; do
  appstreamcli validate --no-net "$metainfo"
done
desktop-file-validate "$root"/usr/share/applications/*.desktop

# The unit as installed, but running the package's own e1decode, as
# systemd would load an instance of it. systemd-analyze reports a bad line
# without failing, so any report fails here.
units="$root/check-units"
mkdir "$units"
verify_instance() {
  local report
  report=$(MANPATH="$root/usr/share/man" systemd-analyze verify "$1" 2>&1) || true
  if [ -n "$report" ]; then
    echo "$report"
    exit 1
  fi
}
for unit in "$root"/usr/lib/systemd/system/*@.service; do
  sed "s|/usr/bin/|$root/usr/bin/|" "$unit" >"$units/$(basename "$unit")"
  instance="$units/$(basename "$unit" .service)check.service"
  verify_instance "$instance"
done
# The capture service again with the example drop-in that opens its
# network for an archive, installed as its README says.
dropins="$units/e1logger-capture@check.service.d"
mkdir "$dropins"
cp "$root/usr/share/doc/e1logger/examples/capture-archive.conf" "$dropins/archive.conf"
verify_instance "$units/e1logger-capture@check.service"

# The window finds its board library through its run path, and both
# programs tell the package's version.
for program in e1logger e1decode; do
  said=$("$root/usr/bin/$program" --version)
  if [ "$said" != "$program $version" ]; then
    echo "$program --version says \"$said\", the package is $version"
    exit 1
  fi
done
echo "The package $deb is clean."
