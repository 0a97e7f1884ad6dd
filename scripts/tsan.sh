#!/usr/bin/env bash
# Builds the test groups whose tests run work on more than one thread with
# ThreadSanitizer (a build directory of its own: it cannot share one with
# the address sanitizer) and runs those tests. Usage:
#   bash scripts/tsan.sh            every test named in TSAN_TESTS below
#   bash scripts/tsan.sh GROUP FILTER   one group with a GoogleTest filter
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}

# group:filter pairs: the relief stampers on a worker thread beside a merge on
# the main thread, the preview relief of a mesh, the file dialog's STL
# preview in a scripted run of the whole program, and the milling
# simulation's worker (frames alone, on the fake clock and from the menu).
TSAN_TESTS=(
  "relief:ProfileStamper.WorkerThreadStampsWhileTheMainThreadMerges"
  "relief:TriangleRelief.Preview*"
  "exchange:StlPreviewRun.*"
  "jobs:SimWorkerThread.*:VirtualMilling.Frame*:VirtualMilling.Factor*:SimulationSession.Virtual*"
)
full=1
if [ $# -eq 2 ]; then TSAN_TESTS=("$1:$2"); full=0; fi

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUOR_TSAN=ON -DQUOR_WERROR=ON \
  -DQUOR_TESTS=ON -DQUOR_BENCH=OFF -DQUOR_UNITY=ON >/dev/null
targets=()
for t in "${TSAN_TESTS[@]}"; do targets+=("test_${t%%:*}"); done
cmake --build build/tsan -j "$JOBS" --target $(printf '%s\n' "${targets[@]}" | sort -u)

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
for t in "${TSAN_TESTS[@]}"; do
  group=${t%%:*}
  filter=${t#*:}
  echo "== test_$group --gtest_filter=$filter"
  out=$(build/tsan/tests/"test_$group" --gtest_filter="$filter" 2>&1) || { echo "$out"; exit 1; }
  echo "$out" | tail -n 3
  # A filter that matches nothing passes in GoogleTest: that is a failure here.
  if ! echo "$out" | grep -Eq '^\[  PASSED  \] [1-9]'; then
    echo "error: no test matched $filter" >&2
    exit 1
  fi
done

# A full pass records the sums of the worker threads' sources
# (scripts/tsan-files.txt), against which scripts/test.sh reminds.
if [ "$full" -eq 1 ]; then
  record=scripts/tsan-files.txt
  { grep '^#' "$record"; grep -v '^#' "$record" | sed 's/^[0-9a-f]*  //' | xargs sha1sum; } > "$record.new"
  mv "$record.new" "$record"
  echo "ThreadSanitizer group passed; the sums in $record are up to date."
fi
