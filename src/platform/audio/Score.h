// Score: music written as small text patterns, turned into timed notes for the score player
// (ScorePlayer.h). A score names its instruments, writes patterns on a step grid, places them in
// sections (with a chord progression) and plays the sections in the order of its form.
//
// Content form ("Audio/Music/Main.json"):
//   {"score": {
//     "tempo": 108, "beatsPerBar": 4, "stepsPerBeat": 4, "swing": 0.1, "gain": 0.9, "loop": true,
//     "echo": {"beats": 0.75, "feedback": 0.35, "tone": 2500}, "reverb": {"room": 0.8, "damping": 0.4},
//     "instruments": {"lead": {"type": "FM", "volume": 0.4, "ratio": 2, "index": 1.5, ...}, ...},
//     "patterns": {"leadA": "E5 - G5 - | A5 . G5 E5", "bassA": {"notes": "@0 . @0 @2", "octave": 2}},
//     "sections": {"A": {"bars": 4, "chords": "C G Am F", "play": {"lead": "leadA", "bass": "bassA",
//                                                                  "pad": "chords"}}},
//     "form": ["A", "A"]}}
//
// Pattern text, one token per step ("|" is only for the eye):
//   C5, F#4, Bb3   a note (C4 is middle C)        .   a rest (ends what sounds)
//   @0 @1 @2 @-1   tones of the current chord      -   holds what sounds one step more
//                  (0 the root in the pattern's octave, 1 the next tone up, -1 the one below)
//   k s h o c t x r  drum hits: kick, snare, closed hat, open hat, clap, tom, shaker, rim
//   a+b            several at once                 ! or ? after a token: accented or soft
// A pattern repeats to fill its section; {"pattern": "bassA", "transpose": [0, 5]} transposes
// each repeat in turn by semitones. "chords" plays the section's chords as held close voicings.
// Chords: "C", "Am", "G7", "Fmaj7", "Dm7", "Esus4", "Bdim", "C6"; "C:2" lasts two bars ("C:0.5"
// half of one); the list repeats to fill the section.
#pragma once

#include "platform/core/Reflection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

struct ScoreInstrument {
    enum class Type {
        Sine = 0,
        Triangle = 1,
        Square = 2,
        Saw = 3,
        SuperSaw = 4,
        FM = 5,
        Pluck = 6,
        Drums = 7
    };
    TR_NESTED_ENUM(Type, {"Sine", 0}, {"Triangle", 1}, {"Square", 2}, {"Saw", 3}, {"SuperSaw", 4}, {"FM", 5},
                   {"Pluck", 6}, {"Drums", 7})

    Type type = Type::Triangle;
    float volume = 0.5f;
    // Envelope, seconds (sustain is a level).
    float attack = 0.005f;
    float decay = 0.2f;
    float sustain = 0.6f;
    float release = 0.15f;
    // Share of a note's written length that it is held before its release.
    float gate = 0.9f;
    int octave = 0; // shifts every note
    // Low-pass filter: cutoff in Hz (0 leaves the sound open), resonance 0..1, and a sweep that
    // starts `filterEnvelope` Hz above the cutoff and falls back over `filterDecay` seconds.
    float cutoff = 0;
    float resonance = 0.2f;
    float filterEnvelope = 0;
    float filterDecay = 0.2f;
    // FM: the modulator runs at ratio x the note; its depth starts at index and falls to
    // index x indexSustain over indexDecay seconds.
    float ratio = 1;
    float index = 0;
    float indexDecay = 0.3f;
    float indexSustain = 0.2f;
    float width = 0.5f; // Square: share of the period spent high
    float detune = 0;   // cents; SuperSaw spreads its three saws by it, others add a second voice
    float vibrato = 0;  // semitones
    float vibratoRate = 5.5f;
    float vibratoDelay = 0.15f; // seconds before the vibrato sets in
    // A note starts `bend` semitones off and slides to its pitch over bendTime seconds.
    float bend = 0;
    float bendTime = 0.05f;
    float brightness = 0.6f; // Pluck: 0 dull .. 1 bright; also how long the string rings
    float echo = 0;          // send to the score's echo, 0..1
    float reverb = 0;        // send to the score's reverb, 0..1

    static void Reflect(TypeBuilder<ScoreInstrument>& t);
};

struct ScoreEcho {
    float beats = 0.75f; // delay time
    float feedback = 0.3f;
    float tone = 3000; // Hz; each repeat is darker
    static void Reflect(TypeBuilder<ScoreEcho>& t);
};

struct ScoreReverb {
    float room = 0.75f;   // 0..0.98: how long it rings
    float damping = 0.4f; // 0..1: how fast the highs die
    static void Reflect(TypeBuilder<ScoreReverb>& t);
};

// Drum hits of the Drums instrument.
enum class DrumHit : uint8_t { Kick, Snare, Hat, OpenHat, Clap, Tom, Shaker, Rim };

// One note (or drum hit) on the timeline, in frames of the score's sample rate.
struct ScoreNote {
    int64_t start = 0;
    int64_t length = 0;
    float frequency = 0; // Hz; 0 for drum hits
    float velocity = 0.8f;
    uint16_t instrument = 0;
    DrumHit drum = DrumHit::Kick;
};

struct Score {
    int sampleRate = 22050;
    float tempo = 110;
    int beatsPerBar = 4;
    int stepsPerBeat = 4;
    float swing = 0; // share of a step by which every second step comes late
    float gain = 0.8f;
    bool loop = false;
    // Seconds rendered after the last bar of a score that does not loop (its sounds ring out).
    float tail = 1.0f;
    ScoreEcho echo;
    ScoreReverb reverb;
    std::vector<std::string> instrumentNames;
    std::vector<ScoreInstrument> instruments;
    std::vector<ScoreNote> notes; // by start
    int64_t frameCount = 0;       // one pass: the form's bars (and the tail when not looping)

    double FramesPerStep() const;
    double Seconds() const { return static_cast<double>(frameCount) / sampleRate; }

    // Reads {"score": {...}}; problems are reported through ctx (file, field, value) and the
    // faulty part is skipped. Nothing when no note can be played.
    static std::optional<Score> FromJson(const Json& json, LoadContext& ctx);
};

} // namespace Engine
