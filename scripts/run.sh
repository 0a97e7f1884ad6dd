#!/usr/bin/env bash
# Builds the workstation and starts it in its run directory.
#   --with-simulator  also builds the controller simulator zrk-sim
#                     (build/plain/tests/zrk-sim; README, "Trying a machine
#                     without hardware")
# Every other argument goes to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
simulators=OFF
args=()
for a in "$@"; do
  if [ "$a" = "--with-simulator" ]; then simulators=ON; else args+=("$a"); fi
done
bash scripts/deps.sh
# The same configuration as the plain build of scripts/test.sh (whose tests
# CI runs too); only the program and the run-time data it needs are built
# here (and the simulator when asked for).
cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOR_WERROR=ON \
  -DQUOR_TESTS=ON -DQUOR_BENCH=ON -DQUOR_SIMULATORS="$simulators" >/dev/null
targets=(quor)
if [ "$simulators" = ON ]; then targets+=(zrk-sim); fi
cmake --build build/plain -j "$(nproc)" --target "${targets[@]}"
cd build/plain/run
exec ./quor ${args[@]+"${args[@]}"}
