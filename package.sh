#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the Debian package build-package/e1logger_<version>_amd64.deb from
# a plain Release build. Install it with
#   apt-get install ./build-package/e1logger_*.deb
set -euo pipefail
cd "$(dirname "$0")"
source scripts/dependencies.sh
install_dependencies build package

cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build-package -j2
(cd build-package && cpack -G DEB)
ls build-package/e1logger_*.deb
