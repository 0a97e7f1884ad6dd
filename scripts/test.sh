#!/usr/bin/env bash
# Builds the program, its build-time tools, the tests and the benchmarks
# plain with -Werror (GCC in Release, as a user builds the program), and
# everything with the sanitizers (clang, also -Werror), and runs the whole
# test suite in both builds: a difference between the compilers (an
# expression whose operands' order of evaluation decides its result) fails
# the run. The plain build runs beside the sanitizer build at a lower
# priority, and its tests beside the sanitizer tests once it is built
# (below). The time of each step is printed (configure and build
# together) at the end, also when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)

TIMES=()
STEP=""
STEP_START=$SECONDS
mmss() { printf '%2dm %02ds' $(($1 / 60)) $(($1 % 60)); }
step() {  # step NAME: ends the running step and starts NAME
  if [ -n "$STEP" ]; then
    TIMES+=("$(printf '  %-42s %s' "$STEP" "$(mmss $((SECONDS - STEP_START)))")")
    STEP_SECONDS+=($((SECONDS - STEP_START)))
  fi
  STEP=$1
  STEP_START=$SECONDS
}
# Lines of C++ the run compiles (program, tools, benchmarks, tests), for the
# projection in docs/build-and-ci.md: minutes per 10,000 lines.
LINES=$(find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 cat | wc -l)
per10k() { awk -v s="$1" -v l="$LINES" 'BEGIN { printf "%.3f min per 10,000 lines", s / 60 / (l / 10000) }'; }
STEP_SECONDS=()
PLAIN_PID=""
PLAIN_SPAN=""
PLAIN_TESTS_SPAN=""
report() {
  local rc=$?
  local failed=$STEP
  step ""
  echo
  echo "==== Build and test times ($JOBS cores, $LINES lines of C++) ===="
  local i
  for i in "${!TIMES[@]}"; do
    printf '%s   %s\n' "${TIMES[$i]}" "$(per10k "${STEP_SECONDS[$i]}")"
  done
  if [ -n "$PLAIN_SPAN" ]; then
    printf '  %-42s %s\n' "(plain build, from its start to its end)" "$(mmss "$PLAIN_SPAN")"
  fi
  if [ -n "$PLAIN_TESTS_SPAN" ]; then
    printf '  %-42s %s\n' "(plain tests, from their start to their end)" "$(mmss "$PLAIN_TESTS_SPAN")"
  fi
  printf '  %-42s %s   %s\n' "total" "$(mmss "$SECONDS")" "$(per10k "$SECONDS")"
  [ "$rc" -eq 0 ] || echo "  FAILED in: $failed"
  # A run that stops early takes the plain build beside it along.
  if [ -n "$PLAIN_PID" ]; then
    kill_tree "$PLAIN_PID"
  fi
  tsan_reminder
}
# ThreadSanitizer is not part of this run (docs/build-and-ci.md): a source
# of code that runs on a worker thread that changed since the last full pass
# of scripts/tsan.sh (the sums in scripts/tsan-files.txt) gets a reminder.
tsan_reminder() {
  local changed
  changed=$(grep -v '^#' scripts/tsan-files.txt | sha1sum --check --quiet 2>/dev/null | sed -n 's/: FAILED.*$//p' || true)
  if [ -n "$changed" ]; then
    echo
    echo "Reminder: code that runs on a worker thread changed since scripts/tsan.sh last passed:"
    printf '  %s\n' $changed
    echo "Run bash scripts/tsan.sh (it records the new sums in scripts/tsan-files.txt)."
  fi
}
# Ends a process and everything it started (the plain build's cmake, ninja
# and compilers), children first.
kill_tree() {
  local child
  for child in $(pgrep -P "$1" || true); do
    kill_tree "$child"
  done
  kill "$1" 2>/dev/null || true
}
trap report EXIT

step "packages (scripts/deps.sh)"
bash scripts/deps.sh

# The compilers' heaps on transparent huge pages (docs/build-and-ci.md): a
# unity batch takes several hundred megabytes, and each of its 4 KB pages
# cost a page fault on first touch. GCC keeps its heap in mappings of its
# own, which scripts/thp-heap.c (preloaded) advises; clang's comes from
# malloc, which glibc's tunable advises. Neither changes what is built.
mkdir -p build
cc -O2 -Wall -Wextra -Werror -shared -fPIC -o build/thp-heap.so scripts/thp-heap.c

# The plain build (program, tools, tests, benchmarks) runs beside the
# sanitizer build at nice 5: while the sanitizer build compiles it takes about
# a quarter of the cores, so that the sanitizer tests, the longer of the two
# chains, start early; the sanitizer tests run at nice 5 as well, so from
# then on the two jobs share the cores alike and the plain build's compiling
# fills the tests' waits (serial lines at their baud rates, Xvfb, timers).
# (Under SCHED_IDLE the plain build took only what the sanitizer build and
# its tests left, and its own tests then ran alone after them; at the same
# priority throughout, the two compilations shared the cores half and half
# and the sanitizer tests started late: docs/build-and-ci.md.) Raising a
# priority again needs privileges a CI user may not have, hence the tests'
# nice instead of the plain job's return to 0. It stays in this session: a session
# of its own (setsid) is a scheduling group of its own where the kernel
# groups by session (autogroup). Its output goes to build/plain-build.log,
# printed when it fails. The benchmarks are compiled, not linked: CI checks
# that they compile. The test files compile unoptimised (tests/CMakeLists.txt);
# the program's own code is optimised as the user's build has it.
# Once it is built, its tests run (plain_tests) beside the sanitizer build
# or tests. Its output goes to build/plain-tests.log, printed at the end.
plain_build() {
  cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOR_WERROR=ON \
    -DQUOR_TESTS=ON -DQUOR_BENCH=ON -DQUOR_BENCH_LINK=OFF -DQUOR_UNITY=ON >/dev/null
  LD_PRELOAD="$PWD/build/thp-heap.so" cmake --build build/plain -j "$JOBS"
}
plain_tests() {
  ctest --test-dir build/plain -j "$JOBS" --output-on-failure --timeout 600
}
# The plain job: the build, then its tests. It writes the seconds its build
# and its tests ended at into build/plain-times (for the report) and leaves
# with the failing part's status: 1 the build, 2 the tests.
plain_job() {
  renice -n 5 -p "$BASHPID" >/dev/null
  rm -f build/plain-times build/plain-tests.log
  # A shell of its own: errexit holds inside it (an if's condition turns it off).
  if ! bash -c "set -euo pipefail; JOBS=$JOBS; $(declare -f plain_build); plain_build" >build/plain-build.log 2>&1; then
    return 1
  fi
  echo "built $SECONDS" >build/plain-times
  if ! plain_tests >build/plain-tests.log 2>&1; then
    echo "tested $SECONDS" >>build/plain-times
    return 2
  fi
  echo "tested $SECONDS" >>build/plain-times
}
PLAIN_START=$SECONDS
plain_job &
PLAIN_PID=$!

step "sanitizer build: everything, with tests"
# clang compiles the sanitizer build in about half of GCC's processor time,
# with the same checks (docs/build-and-ci.md). A build/asan that GCC
# configured is configured afresh (cmake's own reset on a compiler change
# drops the build type given on its command line).
fresh=()
if [ -f build/asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=/usr/bin/clang++$' build/asan/CMakeCache.txt; then
  fresh=(--fresh)
fi
cmake "${fresh[@]}" -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUOR_SANITIZE=ON -DQUOR_WERROR=ON \
  -DQUOR_TESTS=ON -DQUOR_BENCH=OFF -DQUOR_UNITY=ON \
  -DCMAKE_C_COMPILER=/usr/bin/clang -DCMAKE_CXX_COMPILER=/usr/bin/clang++ >/dev/null
GLIBC_TUNABLES=glibc.malloc.hugetlb=1 cmake --build build/asan -j "$JOBS"

step "tests: ctest in the sanitizer build"
# The sanitizers' options come with each test entry (QUOR_TEST_ENV in
# tests/CMakeLists.txt), the same for a ctest run by hand.
# At the plain job's nice (above).
nice -n 5 ctest --test-dir build/asan -j "$JOBS" --output-on-failure --timeout 600

step "plain build and its tests: what remained"
plain_rc=0
wait "$PLAIN_PID" || plain_rc=$?
PLAIN_PID=""
plain_built=$(sed -n 's/^built //p' build/plain-times 2>/dev/null || true)
plain_tested=$(sed -n 's/^tested //p' build/plain-times 2>/dev/null || true)
[ -z "$plain_built" ] || PLAIN_SPAN=$((plain_built - PLAIN_START))
[ -z "$plain_built" ] || [ -z "$plain_tested" ] || PLAIN_TESTS_SPAN=$((plain_tested - plain_built))
if [ "$plain_rc" -eq 1 ] || [ -z "$plain_built" ]; then
  cat build/plain-build.log >&2
  echo "error: the plain build failed (its output above, also in build/plain-build.log)" >&2
  exit 1
fi
echo "==== Tests in the plain build (GCC, Release) ===="
cat build/plain-tests.log
if [ "$plain_rc" -ne 0 ]; then
  echo "error: tests failed in the plain build (GCC, Release; above, also in build/plain-tests.log)" >&2
  exit 1
fi

step "clean tree: nothing left outside build/"
# Builds and tests write only under build/ and into temporary directories:
# a file git does not track (ignored ones included) anywhere else in the
# source tree was left by a run whose working directory was the wrong one.
stray=()
while IFS= read -r -d '' entry; do
  case "$entry" in
    '?? '* | '!! '*) stray+=("${entry:3}") ;;
  esac
done < <(git status --porcelain --ignored --untracked-files=all -z -- . ':(exclude)build')
if [ ${#stray[@]} -gt 0 ]; then
  echo "error: the build or the tests left files in the source tree (outside build/):" >&2
  printf '  %s\n' "${stray[@]}" >&2
  exit 1
fi
