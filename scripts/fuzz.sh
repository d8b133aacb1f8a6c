#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, address and undefined-behaviour
# sanitizers) and runs each one for a short, bounded time through ctest. A target
# that finds a crash or a broken invariant fails its test; the input that did it is
# kept in build/fuzz/fuzz/artifacts/. VYN_FUZZ_SECONDS and VYN_FUZZ_PARSER_SECONDS
# set the seconds per gate target and per parser target (defaults in fuzz/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."

settings=()
[[ -n "${VYN_FUZZ_SECONDS:-}" ]] && settings+=("-DVYN_FUZZ_SECONDS=$VYN_FUZZ_SECONDS")
[[ -n "${VYN_FUZZ_PARSER_SECONDS:-}" ]] && settings+=("-DVYN_FUZZ_PARSER_SECONDS=$VYN_FUZZ_PARSER_SECONDS")

echo "== fuzz build"
cmake --preset fuzz "${settings[@]}" >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
echo "== fuzz runs"
ctest --preset fuzz --timeout 600
