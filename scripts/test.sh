#!/usr/bin/env bash
# Sets up this machine, builds the launcher and its tests, and runs them: first a
# plain debug build (g++), then one with the address and undefined-behaviour
# sanitizers (clang), whose tree also holds the libFuzzer targets: its test run
# includes a short, bounded run of every fuzz target (label "fuzz");
# VYN_TEST_FUZZ=0 leaves those runs out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh

jobs=$(nproc)
for preset in dev asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  skip=()
  [[ "$preset" == asan && "${VYN_TEST_FUZZ:-1}" != 1 ]] && skip=(-LE fuzz)
  # Twice as many tests as cores: most of them wait on a launcher, a back-end or a
  # desktop. Those that keep cores busy say so (PROCESSORS), the desktops take turns.
  ctest --preset "$preset" -j "$((jobs * 2))" --timeout 300 "${skip[@]}"
done
