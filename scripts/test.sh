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
# Twice as many tests as cores: most of them wait on a launcher, a back-end or a
# desktop. Those that keep cores busy say so (PROCESSORS), the desktops take turns.
run_tests() {
  local preset=$1
  shift
  echo "== $preset tests"
  ctest --preset "$preset" -j "$((jobs * 2))" --timeout 300 "$@"
}

cmake --preset dev >/dev/null
cmake --preset asan >/dev/null
echo "== dev build"
cmake --build --preset dev -j "$jobs"

# The sanitizer build runs beside the dev tests at the lowest priority, so it takes
# only what the tests leave of the cores (they mostly wait); its output follows
# theirs. It stays in this session: where the scheduler groups processes by session
# (autogroup), it weighs priorities only within a group and shares the cores equally
# between groups. Job control gives it a process group of its own, so that it can be
# stopped whole.
mkdir -p build
asan_log=build/asan-build.log
set -m
nice -n 19 cmake --build --preset asan -j "$jobs" >"$asan_log" 2>&1 &
asan_build=$!
set +m
trap 'kill -- "-$asan_build" 2>/dev/null || true' EXIT

run_tests dev

echo "== asan build"
build_status=0
wait "$asan_build" || build_status=$?
trap - EXIT
cat "$asan_log"
if ((build_status != 0)); then
  echo "the asan build failed ($build_status)" >&2
  exit "$build_status"
fi

skip=()
[[ "${VYN_TEST_FUZZ:-1}" != 1 ]] && skip=(-LE fuzz)
run_tests asan "${skip[@]}"
