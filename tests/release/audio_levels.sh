#!/usr/bin/env bash
# The game's sounds and music, rendered to WAV files by render_audio and measured with sox: no
# clip touches full scale, the music tracks sit at one loudness, and every effect is heard (at
# its kind's volume x volume, from Data/AudioInfoData) within a common band. Exits 77 (skipped)
# without sox.
# Usage: audio_levels.sh RENDER_AUDIO CONTENT_DIR OUT_DIR
set -uo pipefail
render="$1" content="$2" out="$3"
if ! command -v sox >/dev/null 2>&1; then
  echo "skipped: sox is not installed (apt-get install sox)"
  exit 77
fi
rm -rf "$out" && mkdir -p "$out"
"$render" --content "$content" --out "$out" >"$out/report.jsonl" || { echo "render_audio failed"; exit 1; }

status=0
fail() { echo "FAIL: $*"; status=1; }
# "Pk lev dB" and "RMS lev dB" of the sounding part (silence below -45 dB trimmed at both ends).
levels() {
  sox "$1" -n silence 1 0.001 -45d reverse silence 1 0.001 -45d reverse stats 2>&1 |
    awk '/^Pk lev dB/ {pk=$4} /^RMS lev dB/ {rms=$4} END {print pk, rms}'
}
above() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a > b)}'; }

echo "music (dBFS)             peak    RMS"
lo=0 hi=-100
for wav in "$out"/Audio/Music/*.wav; do
  read -r pk rms < <(levels "$wav")
  printf "  %-22s %6s %6s\n" "$(basename "$wav" .wav)" "$pk" "$rms"
  above "$pk" -0.3 && fail "$wav peaks at $pk dB (clipping)"
  above "$rms" -12 && fail "$wav is too loud ($rms dB RMS)"
  above -19 "$rms" && fail "$wav is too quiet ($rms dB RMS)"
  above "$rms" "$hi" && hi=$rms
  above "$lo" "$rms" && lo=$rms
done
above "$(awk -v a="$hi" -v b="$lo" 'BEGIN {print a - b}')" 3 && fail "music loudness spreads from $lo to $hi dB"

echo "effects (dBFS)           peak    RMS  heard"
info="$content/Data/AudioInfoData.json"
for wav in "$out"/Audio/Effects/*.wav; do
  name=$(basename "$wav" .wav)
  volume=$(grep -o "\"Audio/Effects/$name\", \"volume\": [0-9.]*" "$info" | awk '{print $NF}')
  [ -n "$volume" ] || { fail "Audio/Effects/$name has no entry in Data/AudioInfoData"; continue; }
  read -r pk rms < <(levels "$wav")
  heard=$(awk -v r="$rms" -v v="$volume" 'BEGIN {printf "%.1f", r + 40 * log(v) / log(10)}')
  printf "  %-22s %6s %6s %6s\n" "$name" "$pk" "$rms" "$heard"
  above "$pk" -0.3 && fail "$wav peaks at $pk dB (clipping)"
  above "$heard" -14 && fail "$name is heard too loud ($heard dB)"
  above -26 "$heard" && fail "$name is heard too quietly ($heard dB)"
done
exit $status
