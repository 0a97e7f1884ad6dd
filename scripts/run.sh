#!/usr/bin/env bash
# Builds the workstation and starts it in its run directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The same configuration as the plain build of scripts/test.sh; only the
# program and the run-time data it needs are built here.
cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOR_WERROR=ON \
  -DQUOR_TESTS=OFF -DQUOR_BENCH=ON >/dev/null
cmake --build build/plain -j "$(nproc)" --target quor
cd build/plain/run
exec ./quor "$@"
