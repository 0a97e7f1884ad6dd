#!/usr/bin/env bash
# Builds the workstation twice (plain with -Werror, and with the sanitizers)
# and runs the whole test suite in the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
JOBS=$(nproc)
cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOR_WERROR=ON >/dev/null
cmake --build build/plain -j "$JOBS"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUOR_SANITIZE=ON -DQUOR_BENCH=OFF >/dev/null
cmake --build build/asan -j "$JOBS"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir build/asan -j "$JOBS" --output-on-failure --timeout 600
