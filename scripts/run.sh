#!/usr/bin/env bash
# Builds the workstation and starts it in its run directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOR_WERROR=ON >/dev/null
# Only what the program needs: the program, the generators and the run-time
# data (the tests and benchmarks are built by scripts/test.sh).
cmake --build build/plain -j "$(nproc)" --target quor
cd build/plain/run
exec ./quor "$@"
