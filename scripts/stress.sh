#!/usr/bin/env bash
# Runs the whole-program tests (the e2e, reliability and hack labels) RUNS
# times in a row in BUILD_DIR while stress-ng keeps every core busy, and
# prints a line a run; ends non-zero after the first failing run, whose log
# stays in BUILD_DIR/stress-run-N.log. A test that fails by chance shows here.
#
#   scripts/stress.sh BUILD_DIR [RUNS]     (30 by default)
#
# The sanitized build (build-asan, scripts/test-sanitized.sh) takes the
# sanitizers' options from the environment, as in that script.
set -euo pipefail
build="${1:?usage: scripts/stress.sh BUILD_DIR [RUNS]}"
runs="${2:-30}"
command -v stress-ng >/dev/null || { echo "stress.sh: stress-ng is missing (apt-get install stress-ng)" >&2; exit 1; }
stress-ng --cpu "$(nproc)" --quiet &
load=$!
trap 'kill "$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true' EXIT
for run in $(seq 1 "$runs"); do
  log="$build/stress-run-$run.log"
  if ctest --test-dir "$build" -L 'e2e|reliability|hack' -j "$(nproc)" --timeout 900 --output-on-failure >"$log" 2>&1; then
    echo "stress.sh: run $run of $runs passed ($(grep -o 'out of [0-9]*' "$log" | tail -n1) tests)"
    rm -f "$log"
  else
    echo "stress.sh: run $run of $runs failed: $(grep -E '^\s+[0-9]+ - ' "$log" | tr -s ' \t' ' ' | tr '\n' ';')"
    exit 1
  fi
done
