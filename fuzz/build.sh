#!/usr/bin/env bash
# Builds the libFuzzer targets natively with clang (the codec is pure code,
# so the word size does not matter here) and, with --run SECONDS, runs the
# Base64 target on a scratch copy of its seed corpus.
#   fuzz/build.sh [--run SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${FUZZ_BUILD_DIR:-$root/build/fuzz}
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DZRK_BUILD_TESTS=OFF -DZRK_FUZZ=ON >/dev/null
cmake --build "$out" --target base64_fuzz
echo "built $out/base64_fuzz"

if [ "${1:-}" = "--run" ]; then
  seconds=${2:-60}
  work="$root/fuzz/corpus-work/base64"
  mkdir -p "$work"
  # Long enough inputs to pass the checkpoints at 4096 and 12288.
  "$out/base64_fuzz" -max_total_time="$seconds" -max_len=40000 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work" "$here/corpus/base64"
fi
