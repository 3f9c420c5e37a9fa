/*
 * Builds short sound effects from a few swept voices. A SynthSound comes from JSON, either as a
 * named preset or as fields that are read and then pulled into range, with an error reported for
 * each correction. Render mixes the voices into one float buffer, each with its own frequency
 * sweep and envelope, then applies the gain and limits the sum. Noise comes from a generator
 * seeded by the sound itself, so the same description gives the same noise on every render.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

// Validate repeats these names as plain strings when it reports an error, so a field renamed here
// has to be renamed there too.
void SynthVoice::Reflect(TypeBuilder<SynthVoice>& t) {
    t.Field("wave", &SynthVoice::wave)
        .Field("startFrequency", &SynthVoice::startFrequency)
        .Field("endFrequency", &SynthVoice::endFrequency)
        .Field("start", &SynthVoice::start)
        .Field("duration", &SynthVoice::duration)
        .Field("volume", &SynthVoice::volume)
        .Field("attack", &SynthVoice::attack)
        .Field("decay", &SynthVoice::decay)
        .Field("sustain", &SynthVoice::sustain)
        .Field("release", &SynthVoice::release);
}

void SynthSound::Reflect(TypeBuilder<SynthSound>& t) {
    t.Field("sampleRate", &SynthSound::sampleRate)
        .Field("gain", &SynthSound::gain)
        .Field("seed", &SynthSound::seed)
        .Field("voices", &SynthSound::voices);
}

// The sound lasts until its latest voice ends: voices at 0 for 0.08 s and at 0.08 for 0.3 s give
// 0.38 s. Negative times count as zero, and no voices give length 0.
float SynthSound::Length() const {
    float end = 0;
    for (const auto& v : voices)
        end = std::max(end, std::max(0.0f, v.start) + std::max(0.0f, v.duration));
    return std::min(end, Synth::kMaxSeconds);
}

namespace {
// Clamps a value into range, reporting it once when it was outside (or not a number).
void Clamp(float& value, float lo, float hi, const char* field, LoadContext& ctx) {
    if (std::isfinite(value) && value >= lo && value <= hi) return;
    // Anything not finite becomes the lower bound, even positive infinity; std::clamp would hand a
    // NaN straight back.
    float fixed = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
    ctx.Error(field, "value " + std::to_string(value) + " out of range [" + std::to_string(lo) + ", " +
                         std::to_string(hi) + "], using " + std::to_string(fixed));
    value = fixed;
}

// Corrects values in place instead of rejecting the sound. The sample rate goes first because the
// frequency limit is half of it: a rate of 4000 becomes 8000, and the voices are then held to 4000
// Hz.
void Validate(SynthSound& s, LoadContext& ctx) {
    if (s.sampleRate < 8000 || s.sampleRate > 96000) {
        int fixed = std::clamp(s.sampleRate, 8000, 96000);
        ctx.Error("sampleRate", "value " + std::to_string(s.sampleRate) +
                                    " out of range [8000, 96000], using " + std::to_string(fixed));
        s.sampleRate = fixed;
    }
    Clamp(s.gain, 0, 4, "gain", ctx);
    float nyquist = static_cast<float>(s.sampleRate) / 2;
    for (size_t i = 0; i < s.voices.size(); ++i) {
        // Puts the voice's index into the path of errors reported during this pass of the loop.
        LoadContext::Scope scope(ctx, "voices[" + std::to_string(i) + "]");
        SynthVoice& v = s.voices[i];
        Clamp(v.startFrequency, 0, nyquist, "startFrequency", ctx);
        Clamp(v.endFrequency, 0, nyquist, "endFrequency", ctx);
        Clamp(v.start, 0, Synth::kMaxSeconds, "start", ctx);
        Clamp(v.duration, 0, Synth::kMaxSeconds, "duration", ctx);
        Clamp(v.volume, 0, 1, "volume", ctx);
        Clamp(v.attack, 0, Synth::kMaxSeconds, "attack", ctx);
        Clamp(v.decay, 0, Synth::kMaxSeconds, "decay", ctx);
        Clamp(v.sustain, 0, 1, "sustain", ctx);
        Clamp(v.release, 0, Synth::kMaxSeconds, "release", ctx);
    }
}

// Envelope level at `t` seconds into a voice of `duration` seconds.
float Envelope(const SynthVoice& v, float t, float duration) {
    float a = v.attack, d = v.decay, r = v.release;
    float total = a + d + r;
    // Stages that do not fit are shrunk in proportion: attack 0.1, decay 0.1 and release 0.2 in a
    // 0.2 s voice become 0.05, 0.05 and 0.1, so the release still ends with the voice.
    if (total > duration && total > 0) {
        float k = duration / total;
        a *= k;
        d *= k;
        r *= k;
    }
    float releaseStart = duration - r;
    float level;
    // A stage of zero length is skipped by its own comparison, so neither division sees a zero.
    if (t < a)
        level = t / a;
    else if (t < a + d)
        level = 1.0f - (1.0f - v.sustain) * ((t - a) / d);
    else
        level = v.sustain;
    // Release multiplies the level instead of replacing it, so it fades from wherever the envelope
    // stands.
    if (t >= releaseStart && r > 0) level *= std::max(0.0f, (duration - t) / r);
    return level;
}

// xorshift32: the synthesiser's own noise, so rendering never disturbs the game's random source.
uint32_t NextNoise(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Fills one preset voice in a single call. Presets do not go through Validate, so the values
// passed here have to be within its ranges already.
SynthVoice Voice(SynthVoice::Wave wave, float from, float to, float start, float duration, float volume,
                 float attack, float decay, float sustain, float release) {
    SynthVoice v;
    v.wave = wave;
    v.startFrequency = from;
    v.endFrequency = to;
    v.start = start;
    v.duration = duration;
    v.volume = volume;
    v.attack = attack;
    v.decay = decay;
    v.sustain = sustain;
    v.release = release;
    return v;
}
} // namespace

std::optional<SynthSound> SynthSound::FromJson(const Json& json, LoadContext& ctx) {
    // A preset takes precedence: if both keys are there, synth is not read.
    if (json.is_object() && json.contains("preset")) {
        const Json& name = json["preset"];
        // A value that is not a string takes the same path as an unknown name, so both end in the
        // error below.
        auto preset = name.is_string() ? Synth::Preset(name.get<std::string>()) : std::nullopt;
        if (!preset) {
            ctx.Error("preset", "unknown synthesiser preset " + JsonText::Excerpt(name) +
                                    " (known: Click, Whoosh, Coin, "
                                    "Success, Fail, PanelOpen, PanelClose)");
            return std::nullopt;
        }
        return preset;
    }
    if (!json.is_object() || !json.contains("synth") || !json["synth"].is_object()) {
        ctx.Error("", "expected {\"synth\": {...}} or {\"preset\": \"<name>\"}");
        return std::nullopt;
    }
    SynthSound sound;
    // Lives to the end of the function, so the errors from reading, from Validate and about
    // missing voices all carry this prefix.
    LoadContext::Scope scope(ctx, "synth");
    TypeOf<SynthSound>().ReadFields(&sound, json["synth"], ctx);
    Validate(sound, ctx);
    // Having no voices is the one fault tested here that rejects the sound; values out of range
    // have been corrected by now.
    if (sound.voices.empty()) {
        ctx.Error("voices", "a sound needs at least one voice");
        return std::nullopt;
    }
    return sound;
}

std::shared_ptr<AudioClip> Synth::Render(const SynthSound& sound, std::string name) {
    // The rate and frequencies are clamped again because a sound can reach Render without having
    // passed Validate.
    const int rate = std::clamp(sound.sampleRate, 8000, 96000);
    const float length = sound.Length();
    const size_t frames = static_cast<size_t>(std::ceil(length * static_cast<float>(rate)));
    std::vector<float> mix(frames, 0.0f);
    const float nyquist = static_cast<float>(rate) / 2;
    // One generator serves all the voices in turn, so the order of noise voices affects what they
    // sound like. Zero is replaced because the generator could not leave it.
    uint32_t noise = static_cast<uint32_t>(sound.seed) * 2654435761u + 1u;
    if (noise == 0) noise = 1;

    for (const SynthVoice& v : sound.voices) {
        const float duration = std::clamp(v.duration, 0.0f, kMaxSeconds);
        const size_t first = static_cast<size_t>(std::max(0.0f, v.start) * static_cast<float>(rate));
        const size_t count = static_cast<size_t>(duration * static_cast<float>(rate));
        const float f0 = std::clamp(v.startFrequency, 0.0f, nyquist);
        const float f1 = std::clamp(v.endFrequency, 0.0f, nyquist);
        // A ratio sweep needs both ends above zero; otherwise it is linear. From 392 to 196 Hz the
        // halfway point is about 277 Hz by ratio, where a linear sweep would give 294.
        const bool exponential = f0 > 0 && f1 > 0;
        double phase = 0;
        float lowPassed = 0;
        // The second test guards the buffer: the total length is capped, so a late voice may run
        // past its end.
        for (size_t i = 0; i < count && first + i < frames; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(rate);
            float progress = duration > 0 ? t / duration : 0;
            float frequency = exponential ? f0 * std::pow(f1 / f0, progress) : f0 + (f1 - f0) * progress;
            float sample;
            switch (v.wave) {
            case SynthVoice::Wave::Sine:
                sample = static_cast<float>(std::sin(2 * std::numbers::pi * phase));
                break;
            case SynthVoice::Wave::Square:
                sample = phase < 0.5 ? 1.0f : -1.0f;
                break;
            case SynthVoice::Wave::Triangle:
                sample = static_cast<float>(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
                break;
            case SynthVoice::Wave::Saw:
                sample = static_cast<float>(2 * phase - 1);
                break;
            case SynthVoice::Wave::Noise:
            // Any other wave value is treated as noise, so sample is set on every path.
            default: {
                float white = static_cast<float>(NextNoise(noise)) / 2147483648.0f - 1.0f;
                // One-pole low pass with the swept cutoff.
                float k =
                    1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * frequency / static_cast<float>(rate));
                // For noise the sweep moves the cutoff, not a pitch: 3500 Hz at a rate of 22050
                // gives k of about 0.63. A frequency of 0 gives k = 0 and silence.
                lowPassed += k * (white - lowPassed);
                sample = lowPassed;
                break;
            }
            }
            mix[first + i] += sample * v.volume * Envelope(v, t, duration);
            // Phase is summed frame by frame because the frequency changes; time multiplied by the
            // current frequency would give the wrong pitch during a sweep.
            phase += frequency / static_cast<float>(rate);
            phase -= std::floor(phase);
        }
    }
    // Limited only after all voices are summed, so loud voices that overlap are cut flat at full
    // scale.
    for (float& s : mix)
        s = std::clamp(s * sound.gain, -1.0f, 1.0f);
    return AudioClip::FromFloats(std::move(name), rate, 1, mix);
}

// The names are also listed in PresetNames and in FromJson's error text; a new preset has to be
// added in all three places.
std::optional<SynthSound> Synth::Preset(std::string_view name) {
    using W = SynthVoice::Wave;
    SynthSound s;
    if (name == "Click") {
        s.voices = {Voice(W::Square, 1800, 1100, 0, 0.035f, 0.25f, 0.001f, 0.01f, 0.5f, 0.02f),
                    Voice(W::Noise, 6000, 3000, 0, 0.015f, 0.2f, 0.001f, 0.005f, 0.5f, 0.008f)};
    } else if (name == "Whoosh") {
        s.voices = {Voice(W::Noise, 250, 3500, 0, 0.4f, 0.7f, 0.15f, 0.05f, 0.8f, 0.2f)};
    } else if (name == "Coin") {
        s.voices = {Voice(W::Square, 988, 988, 0, 0.08f, 0.2f, 0.002f, 0.01f, 0.9f, 0.01f),
                    Voice(W::Square, 1319, 1319, 0.08f, 0.3f, 0.2f, 0.002f, 0.05f, 0.6f, 0.2f)};
    } else if (name == "Success") {
        const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
        // Notes start 0.1 s apart and the first three last 0.16 s, so each overlaps the next by
        // 0.06 s. The last starts at 0.3 and rings for 0.5, which makes the sound 0.8 s long.
        for (int i = 0; i < 4; ++i)
            s.voices.push_back(Voice(W::Triangle, notes[i], notes[i], 0.1f * static_cast<float>(i),
                                     i == 3 ? 0.5f : 0.16f, 0.35f, 0.005f, 0.05f, 0.7f,
                                     i == 3 ? 0.3f : 0.06f));
    } else if (name == "Fail") {
        s.voices = {Voice(W::Saw, 392, 196, 0, 0.55f, 0.25f, 0.01f, 0.1f, 0.7f, 0.25f),
                    Voice(W::Saw, 294, 147, 0.05f, 0.5f, 0.18f, 0.01f, 0.1f, 0.7f, 0.25f)};
    } else if (name == "PanelOpen") {
        s.voices = {Voice(W::Sine, 500, 900, 0, 0.09f, 0.4f, 0.005f, 0.02f, 0.7f, 0.04f)};
    } else if (name == "PanelClose") {
        // The same voice as PanelOpen with the sweep turned round, so the two sound like a pair.
        s.voices = {Voice(W::Sine, 900, 500, 0, 0.09f, 0.4f, 0.005f, 0.02f, 0.7f, 0.04f)};
    } else {
        return std::nullopt;
    }
    return s;
}

std::vector<std::string> Synth::PresetNames() {
    return {"Click", "Whoosh", "Coin", "Success", "Fail", "PanelOpen", "PanelClose"};
}

} // namespace Engine
