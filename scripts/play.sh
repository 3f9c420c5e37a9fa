#!/usr/bin/env bash
# Starts the desktop game. Without a display the game says so in one line and points to the
# headless and browser versions.
set -euo pipefail
cd "$(dirname "$0")/.."
exec build/release/tumbler "$@"
