#!/usr/bin/env bash
# Runs every test suite; exits non-zero when any fails.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "== unit and scenario tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
ctest --test-dir build/asan --output-on-failure -j "$(nproc)" -L sanitized || status=1
echo "== release tests"
ctest --test-dir build/release --output-on-failure -j "$(nproc)" -L release || status=1
exit $status
