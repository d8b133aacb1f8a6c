#!/usr/bin/env bash
# Sets up this machine, builds the launcher and runs it with the stand-in back-end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake --preset release >/dev/null
cmake --build --preset release --target vyn-invoice
exec build/release/bin/vyn-invoice "$@"
