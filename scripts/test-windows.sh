#!/usr/bin/env bash
# The Windows build of the core: cross-compiles visor_core, GoogleTest and the unit tests with
# mingw-w64 into build-windows/ (no Qt for Windows here, so the windows themselves are not built)
# and runs the tests under Wine, in a Wine prefix of its own inside that folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-windows"

bash "$root/scripts/install-packages.sh" g++-mingw-w64-x86-64-posix wine64
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DVISOR_CORE_ONLY=ON -DVISOR_GTEST_SOURCE=/usr/src/googletest -DVISOR_WERROR=ON
ninja -C "$build"

# The first start creates the prefix, which takes a few seconds.
export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" "$build/tests/visor_unit_tests.exe" --gtest_brief=1
