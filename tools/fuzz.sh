#!/usr/bin/env bash
# Runs every libFuzzer target of build/fuzz for FUZZ_SECONDS each, side by side (at most
# FUZZ_JOBS at once, niced). Corpora grow in build/fuzz/corpus/<target> from the seeds (the
# content seeds are every file of content/, as "<path>\n<text>"); crashes land in
# build/fuzz/crashes/<target>/, logs in build/fuzz/logs/. Prints each target's last status line
# (executions, coverage) and exits non-zero when any target found a crash.
#
#   tools/fuzz.sh [TARGET...]      (default: every fuzz_* program)
set -u
cd "$(dirname "$0")/.."
FUZZ_SECONDS=${FUZZ_SECONDS:-600}
FUZZ_JOBS=${FUZZ_JOBS:-4}
# The content target reads whole files and builds levels, a few hundred times slower than the
# others: it runs in this many worker processes of its own.
FUZZ_CONTENT_WORKERS=${FUZZ_CONTENT_WORKERS:-2}
OUT=build/fuzz
mkdir -p "$OUT/corpus" "$OUT/crashes" "$OUT/logs"

# Content seeds: each shipped file under its own path (written over in place, since another run
# may be reading them; a seed of a file since removed names no file and is passed over).
seeds="$OUT/seeds/Content"
mkdir -p "$seeds"
(cd content && find . -type f \( -name '*.json' -o -name '*.txt' \) | sed 's|^\./||') | while read -r file; do
    path=${file%.json}; path=${path%.txt}
    { printf '%s\n' "$path"; cat "content/$file"; } >"$seeds/$(echo "$path" | tr '/' '_')"
done

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for exe in "$OUT"/fuzz_*; do targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
fi

run() {
    local name=$1 seedDir=fuzz/seeds/$1 extra=()
    case $name in
    Content)
        seedDir=$seeds
        [ "$FUZZ_CONTENT_WORKERS" -gt 1 ] && extra=(-fork="$FUZZ_CONTENT_WORKERS")
        ;;
    ContentLight) seedDir=$seeds ;;
    esac
    mkdir -p "$OUT/corpus/$name" "$OUT/crashes/$name"
    # Large content files (the game's scene, the terms) are kept whole.
    nice -n 10 "$OUT/fuzz_$name" "$OUT/corpus/$name" "$seedDir" -dict=fuzz/json.dict \
        -max_total_time="$FUZZ_SECONDS" -max_len=200000 -rss_limit_mb=2048 -timeout=20 \
        -artifact_prefix="$OUT/crashes/$name/" -print_final_stats=1 "${extra[@]}" \
        >"$OUT/logs/$name.log" 2>&1
}

running=0
for name in "${targets[@]}"; do
    run "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$FUZZ_JOBS" ]; then wait -n; running=$((running - 1)); fi
done
wait

status=0
for name in "${targets[@]}"; do
    last=$(grep -E '^#[0-9]+' "$OUT/logs/$name.log" | tail -1)
    [ -n "$last" ] || last="no status line (see $OUT/logs/$name.log)"
    crashes=$(find "$OUT/crashes/$name" -type f | wc -l)
    echo "$name: $last; crashes kept: $crashes"
    [ "$crashes" -gt 0 ] && status=1
done
exit $status
