#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (unit tests on the offscreen
# backend, end-to-end tests on Xvfb, the Windows build under Wine, the
# sanitized build, a short fuzzing run).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --windows
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

# The 32-bit Windows build, under Wine (built above when mingw-w64 is there).
if [ -d build/windows ]; then
  tests/windows/run-wine-tests.sh build/windows
fi

# A short run of each fuzzer (VITRASCOPE_FUZZ_SECONDS per target), then the
# same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
fuzz/run "${VITRASCOPE_FUZZ_SECONDS:-10}"
scripts/test-sanitized.sh
