#!/usr/bin/env bash
# The long kill-durability run: the release game killed 1,000 times at random moments while it
# plays and writes its stores (make test runs 100). Usage: tools/kill-durability.sh [ROUNDS] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
make --no-print-directory release >/dev/null
build/release/kill_durability --game build/release/tumbler --rounds "${1:-1000}" --seed "${2:-1}"
