#!/usr/bin/env bash
# Builds the Debian package into build/package/package/, with Debian's hardening flags, and prints
# its path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/lib/install-deps.sh dpkg-dev file
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# Reproducible: the package's times are the last commit's, as reproducible-builds.org asks.
SOURCE_DATE_EPOCH=$(scripts/lib/source-date.sh)
export SOURCE_DATE_EPOCH
# A line per step, as the README's commands print; CMake's and CPack's output only where a step
# fails. CMake takes no CPPFLAGS: the fortify definition goes with the compiler flags.
echo "Configuring the package build in build/package"
scripts/lib/quietly.sh cmake --preset package \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
echo "Building"
scripts/lib/quietly.sh cmake --build --preset package
echo "Making the package"
(cd build/package && ../../scripts/lib/quietly.sh cpack -G DEB)
find build/package/package -maxdepth 1 -name '*.deb'
