#!/usr/bin/env bash
# Starts the desktop game; without a display it says so and runs the headless build briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=build/release/tumbler
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" --headless "$@"
fi
exec "$exe" "$@"
