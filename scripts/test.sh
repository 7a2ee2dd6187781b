#!/usr/bin/env bash
# Installs what is missing, builds everything (build/, Release, a compiler warning is an error), starts
# the test database servers, runs every test with ctest, then builds the fuzz targets (build-fuzz/, clang, with address and
# undefined-behaviour checks) and gives each a short run. Exits non-zero when any step fails; the
# database servers are stopped in every case.
#
# TESSARY_JOBS sets the number of parallel compile and test jobs (default: all cores).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=${TESSARY_JOBS:-$(nproc)}
# A fixed number of inputs per fuzz target keeps the run short and its length predictable.
fuzz_runs=2000
# Seconds one fuzz input may take before libFuzzer reports it as a hang.
fuzz_input_timeout=10
# Seconds one test may take before ctest ends it as hung (a modal window nobody answers).
test_timeout=300

step() { printf '\n=== %s\n' "$*"; }

step "setup"
bash scripts/setup.sh

step "build (build/, Release, $jobs jobs, a compiler warning in our code fails it)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_WERROR=ON
cmake --build build -j "$jobs"

step "database servers"
trap 'bash scripts/services.sh stop' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
bash scripts/services.sh start
eval "$(bash scripts/services.sh env)"
[ -n "${TESSARY_PG_PORT:-}" ] && [ -n "${TESSARY_FB_PORT:-}" ] \
  || { echo "test: the database servers did not report their settings" >&2; exit 1; }

failed=()

step "tests"
export QT_QPA_PLATFORM=offscreen
ctest_status=0
ctest --test-dir build --output-on-failure --no-tests=error --timeout "$test_timeout" -j "$jobs" \
  2>&1 | tee build/ctest.log \
  || ctest_status=$?
summary=$(grep -E '^[0-9]+% tests passed' build/ctest.log | tail -n 1 || true)
# A real-input case on a loaded machine can still meet a timing the suite does not control. When
# only such cases failed, they run once more, one at a time; one that passes then is named as
# flaky, never hidden.
failed_tests=$(sed -n '/^The following tests FAILED:/,$ s/^[[:space:]]*[0-9][0-9]* - \([^ ]*\) (.*)$/\1/p' build/ctest.log)
if [ "$ctest_status" -ne 0 ] && [ -n "$failed_tests" ] && ! grep -qv '^acceptance\.' <<<"$failed_tests"; then
  step "acceptance cases that failed, once more one at a time"
  if ctest --test-dir build --output-on-failure --timeout "$test_timeout" -j 1 --rerun-failed \
       2>&1 | tee build/ctest-rerun.log; then
    echo "test: FLAKY (passed when run again alone):" $failed_tests
    ctest_status=0
    summary="$summary; the failed acceptance cases passed when run again alone"
  fi
fi
[ "$ctest_status" -eq 0 ] || failed+=("ctest")

if [ -f fuzz/CMakeLists.txt ]; then
  step "fuzz targets (build-fuzz/, clang, address and undefined-behaviour checks, $fuzz_runs runs each)"
  # Undefined behaviour is built to abort; the stack shows where.
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_FUZZ=ON
  cmake --build build-fuzz -j "$jobs"
  shopt -s nullglob
  for target in build-fuzz/fuzz/*_fuzz; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    # libFuzzer adds new inputs to the first corpus folder: that is a scratch folder, so the seeds
    # under fuzz/corpus/ stay as they are committed.
    scratch=build-fuzz/corpus/${name%_fuzz}
    rm -rf "$scratch" && mkdir -p "$scratch"
    corpus=()
    if [ -d "fuzz/corpus/${name%_fuzz}" ]; then corpus=("fuzz/corpus/${name%_fuzz}"); fi
    echo "--- $name"
    if "$target" -runs="$fuzz_runs" -timeout="$fuzz_input_timeout" "$scratch" "${corpus[@]}" \
         >"build-fuzz/$name.log" 2>&1; then
      tail -n 2 "build-fuzz/$name.log"
    else
      tail -n 40 "build-fuzz/$name.log"
      failed+=("$name")
    fi
  done
  shopt -u nullglob
fi

step "result"
trap - EXIT
bash scripts/services.sh stop || failed+=("stopping the database servers")
status=0
if [ ${#failed[@]} -gt 0 ]; then
  echo "test: failed: ${failed[*]}"
  status=1
fi
# ctest's own summary comes last, so it is the closing line of the run.
echo "${summary:-ctest printed no summary}"
exit "$status"
