#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer (leak detection on) and
# UndefinedBehaviorSanitizer into build-fuzz/, optimised (-O1 -g), and runs each from its committed
# corpus for a bounded time:
#   scripts/fuzz.sh [SECONDS [TARGET...]]     SECONDS per target (default 60, as CI runs it)
#   scripts/fuzz.sh 3600 equ_extract_fuzz     an hour on one target
# New inputs go to a scratch folder, so the committed corpus changes only by hand. A crash, a
# failed check, a leak or an input that runs longer than FUZZ_INPUT_TIMEOUT seconds (default 10)
# fails; the input that did it is kept in build-fuzz/crashes/ and its path printed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
case "$seconds" in '' | *[!0-9]*) echo "fuzz: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;; esac
input_timeout=${FUZZ_INPUT_TIMEOUT:-10}

bash "$root/scripts/install-packages.sh" clang libclang-rt-14-dev
# Build type None: the flags below are the whole optimisation (-O1 keeps the sanitizers' reports
# exact and runs several times faster than unoptimised code).
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVISOR_FUZZ=ON -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
if [ $# -gt 0 ]; then
  targets="$*"
else
  targets=$(cd "$root/fuzz" && ls -d corpus/*/ | xargs -n1 basename)
fi
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
# shellcheck disable=SC2086
ninja -C "$root/build-fuzz" -j"$jobs" $targets
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
crashes="$root/build-fuzz/crashes"
mkdir -p "$crashes"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in $targets; do
  mkdir -p "$scratch/$t"
  dict=()
  [ -f "$root/fuzz/$t.dict" ] && dict=(-dict="$root/fuzz/$t.dict")
  if ! "$root/build-fuzz/fuzz/$t" "$scratch/$t" "$root/fuzz/corpus/$t" "${dict[@]}" \
      -max_total_time="$seconds" -timeout="$input_timeout" -artifact_prefix="$crashes/$t-" \
      -print_final_stats=1 -close_fd_mask=3 2> "$scratch/$t.log"; then
    tail -40 "$scratch/$t.log" >&2
    echo "fuzz: $t failed; the input is in $crashes/ (replay: build-fuzz/fuzz/$t FILE)" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$t.log")
  echo "fuzz: $t: ${runs:-?} runs in ${seconds} s ($(( ${runs:-0} / (seconds > 0 ? seconds : 1) )) a second), no crash"
done
