#!/usr/bin/env bash
# Builds the workstation and starts it in its run directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOR_WERROR=ON >/dev/null
cmake --build build/plain -j "$(nproc)"
cd build/plain/run
exec ./quor "$@"
