#!/usr/bin/env bash
# Builds the whole Linux suite with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan and runs it: any out-of-bounds access, use after free,
# leak or undefined operation fails the test that provoked it.
#
#   scripts/test-sanitized.sh [ctest arguments...]
#
# CC and CXX pick the compiler (clang by default; gcc works as well).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
jobs=$(nproc)
# -O1: the suite runs several times faster than unoptimised, with every check.
flags="-O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build-asan -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER="${CC:-clang}" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVITRASCOPE_BENCH=OFF -DVITRASCOPE_WINDOWS=OFF
cmake --build build-asan -j "$jobs"

# Every report ends the process with a failure; leaks are reported too.
export ASAN_OPTIONS="abort_on_error=0:halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Libraries outside the project (Xlib, FLTK, fontconfig) keep a few caches
# for the whole process on purpose; those are not the project's leaks.
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan-suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900 "$@"
