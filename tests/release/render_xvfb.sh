#!/usr/bin/env bash
# Runs a program in a fresh Xvfb screen (portrait, 24-bit); exits 77 (skipped) without xvfb-run.
set -uo pipefail
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "skipped: xvfb-run is not installed (apt-get install xvfb xauth)"
  exit 77
fi
for arg in "$@"; do
  case "$arg" in *.png) mkdir -p "$(dirname "$arg")" ;; esac
done
exec xvfb-run -a -s "-screen 0 1080x1920x24" "$@"
