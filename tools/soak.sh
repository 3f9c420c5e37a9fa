#!/usr/bin/env bash
# Soak: the bot plays LEVELS levels (default 500) in one headless game, twice.
#  1. The sanitized game (build/asan): any AddressSanitizer, LeakSanitizer or
#     UndefinedBehaviorSanitizer report fails the run.
#  2. The release game (build/release): its resident memory (VmRSS) is read after level 20 and
#     after the last level while it runs; the last must stay within 10 % of the first.
# Builds neither; run `make asan release` first. Usage: tools/soak.sh [LEVELS]
set -uo pipefail
cd "$(dirname "$0")/.."
LEVELS=${1:-500}
work=$(mktemp -d /tmp/tumbler-soak.XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0

# --- 1. sanitizers
start=$(date +%s)
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    nice build/asan/tumbler --headless --autoplay "$LEVELS" --data-dir "$work/asan" \
    >"$work/asan.out" 2>"$work/asan.err"
code=$?
played=$(grep -c '"result"' "$work/asan.out")
reports=$(grep -cE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/asan.err")
echo "sanitized: $played levels in $(($(date +%s) - start)) s, exit $code, sanitizer reports: $reports"
if [ "$code" -ne 0 ] || [ "$reports" -ne 0 ] || [ "$played" -lt "$LEVELS" ]; then
    status=1
    grep -E -A20 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/asan.err" | head -60
fi

# --- 2. resident memory of the release game, read from /proc while it plays. One more level
# than asked is played, so the last asked for has ended while the game is still running.
start=$(date +%s)
coproc GAME { exec build/release/tumbler --headless --autoplay $((LEVELS + 1)) --data-dir "$work/release" 2>"$work/release.err"; }
pid=$GAME_PID
rssEarly="" rssLate="" n=0
while IFS= read -r line <&"${GAME[0]}"; do
    case $line in *'"result"'*) n=$((n + 1)) ;; *) continue ;; esac
    if [ "$n" -eq 20 ]; then rssEarly=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status"); fi
    if [ "$n" -eq "$LEVELS" ]; then rssLate=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status"); fi
done
wait "$pid"
code=$?
echo "release: $n levels in $(($(date +%s) - start)) s, exit $code; VmRSS after level 20: ${rssEarly:-?} kB, after level $LEVELS: ${rssLate:-?} kB"
if [ -z "$rssEarly" ] || [ -z "$rssLate" ] || [ "$code" -ne 0 ]; then
    status=1
elif [ $((rssLate * 100)) -gt $((rssEarly * 110)) ]; then
    echo "release: resident memory grew by more than 10 %"
    status=1
fi
exit $status
