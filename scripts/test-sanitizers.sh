#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the tests there: a memory error, a leak or undefined behaviour fails the run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$root/scripts/install-packages.sh"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DVISOR_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
ninja -C "$root/build-asan" -j"$jobs"
# Leak detection on: a test that leaks fails, and so does one whose child program (visor, plcsim)
# reports a leak or an error: the tests read the child's standard error for the report. Leaks in
# other projects' libraries are suppressed by name, each with its reason, in tests/lsan.supp.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$root/build-asan" --output-on-failure --no-tests=error -j2
