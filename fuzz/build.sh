#!/usr/bin/env bash
# Builds the libFuzzer targets natively with clang (the codec is pure code,
# so the word size does not matter here) and, with --run SECONDS, runs each
# one on a scratch copy of its seed corpus.
#   fuzz/build.sh [--run SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${FUZZ_BUILD_DIR:-$root/build/fuzz}
mkdir -p "$out"
CXX=${CXX_FUZZ:-clang++}
flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
       -Wall -Wextra -Werror -I "$root/src")
base64_sources=("$root"/src/base64/base64_{codec,encode,decode,scalar,dispatch}.cpp)
"$CXX" "${flags[@]}" "$here/base64_fuzz.cpp" "${base64_sources[@]}" -o "$out/base64_fuzz"
echo "built $out/base64_fuzz"

if [ "${1:-}" = "--run" ]; then
  seconds=${2:-60}
  work="$root/fuzz/corpus-work/base64"
  mkdir -p "$work"
  "$out/base64_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    "$work" "$here/corpus/base64"
fi
