#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (unit tests on the offscreen
# backend, end-to-end tests on Xvfb, the page in headless Chromium, the
# Windows build under Wine, a short fuzzing run, the sanitized build). Ends
# with one line for each suite, or test, that did not run and why, so that a
# green log says what it covered.
set -euo pipefail
cd "$(dirname "$0")/.."

suites=(linux web windows fuzz sanitized)
declare -A ran=() why=()
skipped=()
# The tests that skipped themselves, with their reasons, from CTest's log of
# build folder $1 ($2 names the suite): GoogleTest's GTEST_SKIP, and the
# scripts that print "SCRIPT: skipped: REASON" or "SCRIPT: not run: REASON"
# (and exit 77).
note_skipped_tests() {
  local line
  while IFS= read -r line; do
    skipped+=("$2: $line")
  done < <(awk '/^[0-9]+\/[0-9]+ Test: / { test = $3 }
                /: Skipped$/ { getline reason }
                /^\[  SKIPPED \] [^ ]+ \(/ { print $4 ": " reason }
                /^[^ ]+: (skipped|not run): / { sub(/^[^ ]+: (skipped|not run): /, ""); print test ": " $0 }' \
             "$1/Testing/Temporary/LastTest.log")
}
summary() {
  local status=$? suite item
  echo
  for suite in "${suites[@]}"; do
    [ -n "${ran[$suite]:-}" ] && continue
    echo "test.sh: not run: the $suite suite: ${why[$suite]:-the run stopped before it (exit $status)}"
  done
  for item in "${skipped[@]}"; do echo "test.sh: not run: test $item"; done
  local passed=()
  for suite in "${suites[@]}"; do [ -n "${ran[$suite]:-}" ] && passed+=("$suite"); done
  [ "$status" -eq 0 ] && echo "test.sh: passed: the suites ${passed[*]}"
  exit "$status"
}
trap summary EXIT

scripts/setup.sh --windows
jobs=$(nproc)

# The Windows suite runs whenever its tools are here, whatever an earlier
# configure of build/ cached (scripts/run.sh configures it before they are
# installed).
windows_missing=()
for tool in i686-w64-mingw32-g++-posix wine wineserver; do
  command -v "$tool" >/dev/null || windows_missing+=("$tool")
done
windows=ON
if [ ${#windows_missing[@]} -ne 0 ]; then
  windows=OFF
  why[windows]="missing ${windows_missing[*]} (scripts/setup.sh --windows installs them)"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVITRASCOPE_WINDOWS="$windows"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
ran[linux]=1
note_skipped_tests build linux

# The page, built as WebAssembly, in headless Chromium against the render
# tool built above.
web_missing=()
for tool in emcmake chromium node npm; do
  command -v "$tool" >/dev/null || web_missing+=("$tool")
done
if [ ${#web_missing[@]} -eq 0 ]; then
  web/tests/run.sh build
  ran[web]=1
else
  why[web]="missing ${web_missing[*]} (scripts/setup.sh installs them)"
fi

# The 32-bit Windows build, under Wine (built above).
if [ "$windows" = ON ]; then
  tests/windows/run-wine-tests.sh build/windows
  ran[windows]=1
  note_skipped_tests build/windows/tests/windows windows
fi

# A short run of each fuzzer (VITRASCOPE_FUZZ_SECONDS per target), then the
# same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
fuzz_seconds="${VITRASCOPE_FUZZ_SECONDS:-10}"
if [ "$fuzz_seconds" -gt 0 ]; then
  fuzz/run "$fuzz_seconds"
  ran[fuzz]=1
else
  why[fuzz]="VITRASCOPE_FUZZ_SECONDS=$fuzz_seconds"
fi
scripts/test-sanitized.sh
ran[sanitized]=1
note_skipped_tests build-asan sanitized
skipped+=("sanitized: reliability.ValgrindFullScreenRun: Valgrind cannot run a sanitized binary (the linux suite runs it)")
skipped+=("sanitized: wayland.ValgrindRun: Valgrind cannot run a sanitized binary (the linux suite runs it)")
