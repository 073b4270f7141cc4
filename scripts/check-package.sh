#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the Debian package with ./package.sh and checks it as Debian and a
# desktop would: lintian without errors or warnings, the AppStream
# description, the menu entry, the services' units, that the programs run
# from the package's own layout and print its version, what the package
# says of itself and its manual pages; last, the archive's set-up of
# docs/archive.md as written, on a throwaway copy of this machine with the
# package installed (scripts/check-archive-setup.sh).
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
for unit in "$root"/usr/lib/systemd/system/*.service; do
  sed "s|/usr/bin/|$root/usr/bin/|" "$unit" >"$units/$(basename "$unit")"
  case $unit in
  *@.service) verify_instance "$units/$(basename "$unit" .service)check.service" ;;
  *) verify_instance "$units/$(basename "$unit")" ;;
  esac
done
# The capture service again with the example drop-in that opens its
# network for an archive, installed as its README says.
dropins="$units/e1logger-capture@check.service.d"
mkdir "$dropins"
cp "$root/usr/share/doc/e1logger/examples/capture-archive.conf" "$dropins/archive.conf"
verify_instance "$units/e1logger-capture@check.service"

# The window finds its board library through its run path, and every
# program tells the package's version.
programs=(e1logger e1decode e1calls e1archive)
for program in "${programs[@]}"; do
  said=$("$root/usr/bin/$program" --version)
  if [ "$said" != "$program $version" ]; then
    echo "$program --version says \"$said\", the package is $version"
    exit 1
  fi
done

# What the package says of itself: every program in its description; what
# opens the read-me on a desktop among what it recommends; the folder where
# the programs look for their settings.
description=$(dpkg-deb -f "$deb" Description)
for program in "${programs[@]}"; do
  grep -qw "$program" <<<"$description" || { echo "The description does not name $program"; exit 1; }
done
if ! dpkg-deb -f "$deb" Recommends | tr ',' '\n' | grep -qx ' *xdg-utils'; then
  echo "The package does not recommend xdg-utils, which opens Leiame.txt for \"Leia Me\""
  exit 1
fi
[ -d "$root/etc/e1logger" ] || { echo "The package does not make /etc/e1logger"; exit 1; }

# Each program's manual page, and each page names the others in SEE ALSO.
for program in "${programs[@]}"; do
  page="$root/usr/share/man/man1/$program.1.gz"
  [ -f "$page" ] || { echo "$program has no manual page"; exit 1; }
  see_also=$(zcat "$page" | sed -n '/^\.SH SEE ALSO/,/^\.SH /p')
  for other in "${programs[@]}"; do
    if [ "$other" != "$program" ] && ! grep -q "^\.BR $other (1)" <<<"$see_also"; then
      echo "$program(1) does not name $other(1) in SEE ALSO"
      exit 1
    fi
  done
done

scripts/check-archive-setup.sh "$deb"
echo "The package $deb is clean."
