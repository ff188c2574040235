#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/ and runs each for a bounded time (seconds, default 60) from its committed corpus.
# New inputs go to a scratch folder, so the committed corpus changes only by hand. A crash fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}

bash "$root/scripts/install-packages.sh" clang libclang-rt-14-dev
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVISOR_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
targets=$(cd "$root/fuzz" && ls -d corpus/*/ | xargs -n1 basename)
# shellcheck disable=SC2086
ninja -C "$root/build-fuzz" $targets
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for t in $targets; do
  mkdir -p "$scratch/$t"
  "$root/build-fuzz/fuzz/$t" "$scratch/$t" "$root/fuzz/corpus/$t" -max_total_time="$seconds" \
    -print_final_stats=1 -close_fd_mask=3 2> "$scratch/$t.log" || { tail -40 "$scratch/$t.log" >&2; exit 1; }
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$t.log")
  echo "fuzz: $t: ${runs:-?} runs in ${seconds} s, no crash"
done
