#!/usr/bin/env bash
# Installs what is needed, builds everything into build/ with warnings as errors and runs every
# test: unit tests, widget tests (offscreen) and the end-to-end tests against the simulated controller.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$root/scripts/install-packages.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DVISOR_WERROR=ON
ninja -C "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j2
