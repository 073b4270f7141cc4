# SPDX-License-Identifier: Apache-2.0
# Installs the Debian packages the build, the tests and the program need,
# when any of them is missing. Sourced by run.sh and test.sh.

# To build and run the program. Recordings are WAV, FLAC (libFLAC) or Ogg
# Opus (libopus, in libogg's pages). The call browser plays them with Qt Multimedia, whose
# backend here is GStreamer: Ogg and Opus are the base plugins', WAV (A-law,
# µ-law, PCM) and FLAC the good ones'; Qt's own dialogs speak Portuguese
# with Qt's translations.
# The archive server reaches PostgreSQL through libpqxx, hashes passwords
# with libsodium and serves HTTP with cpp-httplib, and its page's charts
# with Debian's Chart.js; it reaches an S3 object store through libcurl
# (its own SigV4 signing). The traffic figures' local periods come from
# ICU's time zones.
e1logger_build_packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  nlohmann-json3-dev libspandsp-dev
  libsqlite3-dev libssl-dev libflac-dev libopus-dev libogg-dev
  fonts-dejavu-core
  libpqxx-dev libsodium-dev libcpp-httplib-dev libcurl4-openssl-dev
  libicu-dev libjs-chart.js
)
# The demonstration on a virtual display: the display, the mouse, a screenshot.
e1logger_demo_packages=(xvfb xdotool imagemagick)
# The tests and the style checks; the player's tests play on a PulseAudio
# null sink (tests/app/browser/audiosink.sh), the archive's run against a
# private PostgreSQL cluster (tests/archive/postgres.sh) with pg_trgm, its
# page is used in a headless Chromium through ChromeDriver, sites send to it
# through a TLS front whose certificate openssl makes, and it serves behind
# the nginx its docs set up (docs/examples/nginx-e1archive.conf), and keeps
# recordings in a private OpenStack Swift with its S3 API
# (tests/archive/swift.sh, with memcached for its tokens); npm
# installs axe-core, which checks the page's accessibility there; Opus
# recordings are decoded by opusfile to be listened to. The alert
# rules and the metrics are checked with promtool, and a real Prometheus
# scrapes the archive (Debian's prometheus, its service left alone). A Node.js
# that brings its own npm (NodeSource's, which conflicts with Debian's npm)
# keeps it.
e1logger_test_packages=(libgtest-dev clang-format pulseaudio postgresql postgresql-contrib
  chromium chromium-driver openssl nginx prometheus libopusfile-dev
  swift swift-proxy swift-object swift-container swift-account python3-swift memcached)
command -v npm >/dev/null || e1logger_test_packages+=(npm)
# The Debian package: cpack finds the programs' shared-library dependencies
# with file and dpkg-shlibdeps.
e1logger_package_packages=(dpkg-dev file)
# Checking the package: Debian's policy, the AppStream description, the menu
# entry and the services' units; the archive's set-up run as its page says
# (sudo, PostgreSQL), on a copy of the machine with a network of its own
# (iproute2), signed in to with curl; and what the package recommends, which
# the copy installs with it (xdg-utils).
e1logger_check_package_packages=(lintian appstream desktop-file-utils systemd man-db
  sudo postgresql postgresql-contrib iproute2 curl xdg-utils)

# Installs the named groups: build, demo, test, package, check_package.
install_dependencies() {
  local wanted=() missing=() group
  for group in "$@"; do
    local -n packages="e1logger_${group}_packages"
    wanted+=("${packages[@]}")
  done
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# The npm modules the tests use (axe-core for the archive's page), exactly as
# tests/archive/axe/package-lock.json has them, in tests/archive/axe.
install_test_modules() {
  npm ci --prefix tests/archive/axe --no-audit --no-fund --loglevel=error
}
