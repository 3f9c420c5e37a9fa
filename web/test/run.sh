#!/usr/bin/env bash
# Runs the browser tests against a web build (default: build/web). Exits 77 (skipped), saying
# why, on machines without Emscripten, Chromium or Node; installs Playwright (playwright-core,
# pinned in web/package-lock.json) when it is missing.
#   web/test/run.sh [build-folder] [--only CASE]
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/../build/web}"
shift || true

skip() { echo "skipped: $*"; exit 77; }
command -v emcc >/dev/null 2>&1 || skip "emcc is not installed, so there is no web build (scripts/install-deps.sh web)"
command -v chromium >/dev/null 2>&1 || command -v chromium-browser >/dev/null 2>&1 ||
  skip "chromium is not installed (scripts/install-deps.sh web)"
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || skip "node and npm are not installed"

if [ ! -f "$build/index.html" ] || [ ! -f "$build/tumbler.wasm" ]; then
  echo "no web build in $build: build it with 'make web'"
  exit 1
fi
if [ ! -f "$here/node_modules/playwright-core/package.json" ]; then
  echo "installing Playwright (npm ci in web/)"
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error) || { echo "npm ci failed in $here"; exit 1; }
fi
exec node "$here/test/browser-test.mjs" --build "$build" "$@"
