// Synth: a small synthesiser that renders clips from a description, so the game makes its own
// click, whoosh, coin and success sounds without binary files. A sound is a sum of voices; each
// voice is a waveform (or low-passed noise) with a frequency sweep and an attack-decay-sustain-
// release envelope inside its own time span.
//
// Content form ("Audio/Coin.json"):
//   {"synth": {"sampleRate": 22050, "gain": 1, "voices": [
//       {"wave": "Square", "startFrequency": 988, "endFrequency": 988, "start": 0, "duration": 0.08,
//        "volume": 0.25, "attack": 0.002, "decay": 0.02, "sustain": 0.8, "release": 0.02}, ...]}}
// or a named preset: {"preset": "Coin"}.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Reflection.h"

#include <optional>

namespace Engine {

struct SynthVoice {
    enum class Wave { Sine = 0, Square = 1, Triangle = 2, Saw = 3, Noise = 4 };
    TR_NESTED_ENUM(Wave, {"Sine", 0}, {"Square", 1}, {"Triangle", 2}, {"Saw", 3}, {"Noise", 4})

    Wave wave = Wave::Sine;
    // Hz, swept exponentially from start to end; for noise, the low-pass cutoff.
    float startFrequency = 440;
    float endFrequency = 440;
    float start = 0;       // seconds into the sound
    float duration = 0.2f; // seconds
    float volume = 0.5f;
    // Envelope, seconds (sustain is a level); scaled down together when longer than the voice.
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.1f;

    static void Reflect(TypeBuilder<SynthVoice>& t);
};

struct SynthSound {
    int sampleRate = 22050;
    float gain = 1;
    // Seed of the noise voices: the same description always renders the same samples.
    int seed = 1;
    std::vector<SynthVoice> voices;

    static void Reflect(TypeBuilder<SynthSound>& t);
    // Reads {"synth": {...}} or {"preset": "<name>"}; problems are reported through ctx, and
    // values out of range are clamped (and reported).
    static std::optional<SynthSound> FromJson(const Json& json, LoadContext& ctx);
    // Seconds until the last voice ends.
    float Length() const;
};

class Synth {
public:
    // Mono clip of the sound; at most kMaxSeconds long.
    static std::shared_ptr<AudioClip> Render(const SynthSound& sound, std::string name);
    static constexpr float kMaxSeconds = 30;

    // The game's built-in sounds: "Click", "Whoosh", "Coin", "Success", "Fail", "PanelOpen",
    // "PanelClose".
    static std::optional<SynthSound> Preset(std::string_view name);
    static std::vector<std::string> PresetNames();
};

} // namespace Engine
