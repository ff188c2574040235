#!/usr/bin/env bash
# Installs what is needed, builds everything into build/ with warnings as errors and runs every
# test: unit tests, widget tests (offscreen) and the end-to-end tests against the simulated controller.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$root/scripts/install-packages.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DVISOR_WERROR=ON
ninja -C "$root/build"
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j2
# The widget tests again with a font configuration of DejaVu alone and none of the machine's
# settings: what the windows show must not hang on the fonts or the hinting a machine has.
fonts="$root/build/fonts-dejavu-only"
mkdir -p "$fonts"
cat > "$fonts/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$fonts/cache</cachedir>
</fontconfig>
EOF
FONTCONFIG_FILE="$fonts/fonts.conf" ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j2 -R '^ui\.'
