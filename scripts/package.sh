#!/usr/bin/env bash
# Builds the Debian package in one step on Debian 12: installs what the build and its checks need,
# configures a Release build into build-package/ with Debian's hardening flags (dpkg-buildflags,
# every hardening feature on), builds it and runs its tests, packs build-package/visor_*.deb with
# stripped programs, and checks the package with lintian. An error, a warning or an information
# tag of lintian fails (but for its English spelling check of the program's Spanish texts); its
# pedantic remarks are shown only.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-package"

bash "$root/scripts/install-packages.sh" dpkg-dev file lintian
cd "$root"  # dpkg-buildflags maps this folder to "." in the debugging information
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
# Release without CMake's own -O3: dpkg-buildflags chooses the optimisation (-O2).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
ninja -C "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j2
rm -f "$build"/visor_*.deb
(cd "$build" && cpack -G DEB)
package=$(ls "$build"/visor_*.deb)
# The program's texts are Spanish: lintian's English word list takes pieces of them ("Serie",
# "complet") for misspelt words, and which pieces it sees changes with the compiler's choices.
lintian --fail-on error,warning,info --display-info --pedantic --suppress-tags spelling-error-in-binary "$package"
echo "package: $package, lintian clean"
