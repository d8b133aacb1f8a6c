#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, address and undefined-behaviour
# sanitizers) and runs each one for a short, bounded time through ctest, one per core
# at a time. A target
# that finds a crash or a broken invariant fails its test; the input that did it is
# kept in build/fuzz/fuzz/artifacts/. VYN_FUZZ_SECONDS and VYN_FUZZ_PARSER_SECONDS
# set the seconds per gate target and per parser target (defaults in fuzz/CMakeLists.txt).
#
#   scripts/fuzz.sh --long MINUTES
# runs the targets one after another for about MINUTES in all instead (a third each
# to the two gate targets, the rest shared by the parsers), niced, each restarted
# after a finding until its time is up; findings go to build/fuzz/fuzz/long/.
# VYN_FUZZ_KNOWN ('|'-separated texts) leaves out gate findings already reported.
set -euo pipefail
cd "$(dirname "$0")/.."

settings=()
[[ -n "${VYN_FUZZ_SECONDS:-}" ]] && settings+=("-DVYN_FUZZ_SECONDS=$VYN_FUZZ_SECONDS")
[[ -n "${VYN_FUZZ_PARSER_SECONDS:-}" ]] && settings+=("-DVYN_FUZZ_PARSER_SECONDS=$VYN_FUZZ_PARSER_SECONDS")

echo "== fuzz build"
cmake --preset fuzz "${settings[@]}" >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

if [[ "${1:-}" != "--long" ]]; then
  echo "== fuzz runs"
  ctest --preset fuzz -j "$(nproc)" --timeout 600
  exit
fi

minutes=${2:?"--long needs the minutes"}
bin=build/fuzz/bin
long=build/fuzz/fuzz/long
gates=(gate_client_fuzz gate_backend_fuzz)
parsers=(target_path_fuzz host_guard_fuzz cookie_values_fuzz integer_scan_fuzz reset_key_fuzz
         lan_settings_fuzz key_verifier_fuzz)
gate_seconds=$((minutes * 60 / 3))
parser_seconds=$((minutes * 60 / 3 / ${#parsers[@]}))

run() { # target seconds
  local target=$1 seconds=$2 end=$((SECONDS + $2)) round=0
  mkdir -p "$long/$target/corpus" "$long/$target/findings"
  local dict=()
  [[ $target == gate_* ]] && dict=(-dict=fuzz/http.dict)
  while ((SECONDS < end - 5)); do
    round=$((round + 1))
    nice -n 10 "$bin/$target" -max_total_time=$((end - SECONDS)) -timeout=10 -rss_limit_mb=2560 \
      -print_final_stats=1 "${dict[@]}" -artifact_prefix="$long/$target/findings/" \
      "$long/$target/corpus" "fuzz/corpus/$target" >"$long/$target/run-$round.log" 2>&1 || true
  done
  local runs finds
  runs=$(grep -h "stat::number_of_executed_units" "$long/$target"/run-*.log | awk '{s += $2} END {print s + 0}')
  finds=$(find "$long/$target/findings" -type f | wc -l)
  echo "$target: $runs executions in $seconds s, $finds findings"
}

echo "== long fuzz runs, about $minutes minutes"
for target in "${gates[@]}"; do run "$target" "$gate_seconds"; done
for target in "${parsers[@]}"; do run "$target" "$parser_seconds"; done
