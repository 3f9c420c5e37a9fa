/*
 * Turns a score's list of notes into single-channel float frames. When a read finds no frames
 * waiting, the reader renders the next block: voices already sounding add to a dry bus and two
 * send buses, notes due in the block start on free or taken voices, the echo and reverb add their
 * output to the dry bus, and the limiter writes the result. Voices point into the score's
 * instruments, so the reader shares ownership of the score. String lines and effect buffers are
 * sized in the reader's constructor, before rendering indexes into them. Clips are rendered
 * through the same reader as streams.
 */
#include "platform/audio/ScorePlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace Engine {

namespace {

// Frames rendered at a time, and so also how often vibrato, bend, filter cutoff and FM depth are
// worked out: about every 2.9 ms at 22050 Hz. Another size would change how those sweeps sound,
// not just the buffering.
constexpr int kBlock = 64;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// ---------------------------------------------------------------- small DSP parts

// sin(2 pi x) for x in [0, 1), from a table with linear interpolation.
class SineTable {
public:
    SineTable() {
        for (int i = 0; i <= kSize; ++i)
            _table[static_cast<size_t>(i)] = std::sin(kTwoPi * static_cast<float>(i) / kSize);
    }
    // Phase counts whole turns, and floor drops the full ones, so the shifted phase that FM passes
    // in may be negative or above one: -0.25 reads as 0.75, which is entry 3072.
    float operator()(double phase) const {
        double x = (phase - std::floor(phase)) * kSize;
        int i = static_cast<int>(x);
        float f = static_cast<float>(x - i);
        return _table[static_cast<size_t>(i)] +
               f * (_table[static_cast<size_t>(i) + 1] - _table[static_cast<size_t>(i)]);
    }

private:
    static constexpr int kSize = 4096;
    // One entry more than kSize, so that interpolating from the last step, 4095, has a right-hand
    // neighbour to read.
    std::array<float, kSize + 1> _table{};
};

// The table is filled on the first call and shared by all voices from then on; it is constant, so
// readers can use it side by side.
const SineTable& Sine() {
    static const SineTable table;
    return table;
}

// The band-limiting correction of a step at phase t (0..1) moving by dt per frame.
float PolyBlep(double t, double dt) {
    // Just after the step: the correction runs from -1 at t = 0 to 0 at t = dt.
    if (t < dt) {
        double x = t / dt;
        return static_cast<float>(x + x - x * x - 1.0);
    }
    // Just before the step: it rises from 0 to 1. Both windows are dt wide, so they stay apart
    // only while dt is at most one half.
    if (t > 1.0 - dt) {
        double x = (t - 1.0) / dt;
        return static_cast<float>(x * x + x + x + 1.0);
    }
    return 0.0f;
}

// The ramp jumps from 1 to -1 at the wrap. Taking the correction away brings both sides to 0
// there, which spreads the jump over two frames and tames aliasing.
float Saw(double phase, double dt) {
    return static_cast<float>(2.0 * phase - 1.0) - PolyBlep(phase, dt);
}

// A pulse of the given width, its mean (2 width - 1) taken away so a narrow pulse adds no offset.
float Square(double phase, double dt, float width) {
    float v = phase < width ? 1.0f : -1.0f;
    // The rising edge is at phase 0 and the falling one at width. This shifts the phase so that
    // the falling edge also lies at 0, where PolyBlep expects its step. With width 0.25 the mean
    // is -0.5, so the levels become 1.5 and -0.5.
    double shifted = phase + 1.0 - width;
    shifted -= std::floor(shifted);
    return v + PolyBlep(phase, dt) - PolyBlep(shifted, dt) - (2.0f * width - 1.0f);
}

void Advance(double& phase, double step) {
    phase += step;
    // Floor rather than a plain minus one, because an FM modulator with a high ratio can step more
    // than a whole turn in a frame.
    if (phase >= 1.0) phase -= std::floor(phase);
}

struct Noise {
    // Must not be zero: the shifts and xors below would then give zero for good. Start guards
    // against that after mixing in the serial.
    uint32_t state = 0x9E3779B9u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// Topology-preserving state-variable filter (low and band pass), stable at any cutoff.
struct Svf {
    float g = 0, k = 1, a1 = 0, a2 = 0, a3 = 0;
    // The filter's memory. Set leaves it alone, so the cutoff can move during a note without a
    // break in the signal; only Reset clears it.
    float ic1 = 0, ic2 = 0;
    void Set(float cutoff, float resonance, float sampleRate) {
        // The tangent below grows without bound towards half the sample rate, so the cutoff stops
        // at 0.45 of it: 9922.5 Hz at 22050.
        float fc = std::clamp(cutoff, 20.0f, 0.45f * sampleRate);
        g = std::tan(std::numbers::pi_v<float> * fc / sampleRate);
        // Damping: resonance 0 gives k = 2, which has no peak, and resonance 1 would give 0, a
        // filter that rings without dying away.
        k = 2.0f - 2.0f * resonance;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // Returns the low pass; `band` gets the band pass.
    float Process(float x, float& band) {
        float v3 = x - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        // Trapezoidal integration: each state is mirrored about the new output, so v1 and v2 must
        // be worked out from the old states first.
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        band = v1;
        return v2;
    }
    float Low(float x) {
        float band;
        return Process(x, band);
    }
    void Reset() { ic1 = ic2 = 0; }
};

// ---------------------------------------------------------------- one sounding note

class Voice {
public:
    // Plucked strings need a delay line; made once, before the reader runs.
    void ReserveString() { _line.assign(2048, 0.0f); }
    bool Active() const { return _active; }
    // How loud it is now, for choosing which voice a new note takes.
    float Level() const { return _releasing ? _env * 0.5f : _env + 1.0f; }
    // Rises by one with each note the reader starts, so between equally loud voices the smaller
    // serial is the older.
    uint64_t Serial() const { return _serial; }

    // Resets everything a former note left in the voice. The order matters: StartString and
    // StartDrum come last because they read the rate, pitch, velocity and noise set here and
    // overwrite some of the defaults. The instrument is kept by pointer and has to outlive the
    // note.
    void Start(const ScoreNote& note, const ScoreInstrument& instrument, float sampleRate, uint64_t serial) {
        _active = true;
        _releasing = false;
        _serial = serial;
        _in = &instrument;
        _rate = sampleRate;
        _frequency = note.frequency;
        _velocity = note.velocity;
        _drum = note.drum;
        _age = 0;
        // The gate is the part of the written length that is held before release: 10000 frames at
        // gate 0.5 hold for 5000. At least one frame is held, so the envelope takes an attack step
        // before it can release.
        _gateFrames =
            std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(note.length) * instrument.gate));
        _env = 0;
        _attackStep = instrument.attack > 0 ? 1.0f / (instrument.attack * sampleRate) : 1.0f;
        _attacking = true;
        // After the decay time e^-4, about 2%, of the distance to the sustain level is left.
        // Release uses the same curve; from full level it takes about 2.3 release times to reach
        // the 1e-4 at which the voice ends.
        _decayCoef = std::exp(-4.0f / (instrument.decay * sampleRate));
        _releaseCoef = std::exp(-4.0f / (instrument.release * sampleRate));
        _phase = _phase2 = _phase3 = _modPhase = 0;
        _filter.Reset();
        // The serial varies the noise from note to note, so repeated hits differ, while two
        // readers that start the same notes in the same order get the same noise.
        _noise.state = 0x9E3779B9u ^ static_cast<uint32_t>(serial * 2654435761u);
        if (_noise.state == 0) _noise.state = 1;
        _aux = 1;
        _aux2 = 1;
        _hp = 0;
        if (instrument.type == ScoreInstrument::Type::Pluck) StartString();
        if (instrument.type == ScoreInstrument::Type::Drums) StartDrum();
    }

    // Adds `count` frames from `offset` of the block into the three buses.
    void Render(float* dry, float* echo, float* reverb, int offset, int count) {
        if (_in->type == ScoreInstrument::Type::Drums) {
            RenderDrum(dry, echo, reverb, offset, count);
            return;
        }
        const ScoreInstrument& in = *_in;
        const float t = static_cast<float>(_age) / _rate;
        // Pitch, filter and FM depth change slowly: once per block.
        float semis = 0;
        // Vibrato waits for its delay, then grows to full depth over 0.3 s: with a delay of 0.2 s,
        // half the depth is reached at 0.35 s.
        if (in.vibrato > 0 && t > in.vibratoDelay) {
            float depth = in.vibrato * std::min(1.0f, (t - in.vibratoDelay) / 0.3f);
            semis += depth * Sine()(static_cast<double>(t * in.vibratoRate));
        }
        // The note starts bend semitones off pitch and glides home. After bendTime e^-2.5 is left,
        // so a bend of 2 is then down to about 0.16 semitones.
        if (in.bend != 0) semis += in.bend * std::exp(-t / (in.bendTime * 0.4f));
        const double frequency = _frequency * std::exp2(semis / 12.0f);
        // Phase step per frame, held below half a turn so the pitch stays under half the sample
        // rate and PolyBlep's two windows do not overlap.
        const double dt = std::min(0.45, frequency / _rate);
        const bool filtered = in.cutoff > 0;
        if (filtered)
            _filter.Set(in.cutoff + in.filterEnvelope * std::exp(-t / in.filterDecay), in.resonance, _rate);
        // FM depth falls from index to index times indexSustain, so a note can start bright and
        // mellow as it is held.
        const float index =
            in.index * (in.indexSustain + (1.0f - in.indexSustain) * std::exp(-t / in.indexDecay));
        // Detune is in cents: 12 gives a ratio of about 1.007. The super saw's third oscillator
        // divides by it, and so lies as far below the pitch as the second lies above.
        const double detune = std::exp2(in.detune / 1200.0);
        const float gain = in.volume * _velocity;

        for (int i = offset; i < offset + count; ++i) {
            float s = 0;
            switch (in.type) {
            case ScoreInstrument::Type::Sine:
                s = Sine()(_phase);
                if (in.detune > 0) s = 0.5f * (s + Sine()(_phase2));
                break;
            case ScoreInstrument::Type::Triangle: {
                double p = _phase;
                s = static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
                break;
            }
            case ScoreInstrument::Type::Square:
                s = Square(_phase, dt, in.width);
                if (in.detune > 0) s = 0.5f * (s + Square(_phase2, dt * detune, in.width));
                break;
            case ScoreInstrument::Type::Saw:
                s = Saw(_phase, dt);
                if (in.detune > 0) s = 0.5f * (s + Saw(_phase2, dt * detune));
                break;
            case ScoreInstrument::Type::SuperSaw:
                s = 0.4f * (Saw(_phase, dt) + Saw(_phase2, dt * detune) + Saw(_phase3, dt / detune));
                break;
            case ScoreInstrument::Type::FM:
                // The index is in radians but the table takes turns, hence the division: an index
                // of 2 moves the phase by at most 0.32 of a turn.
                s = Sine()(_phase + index * Sine()(_modPhase) / kTwoPi);
                Advance(_modPhase, dt * in.ratio);
                break;
            case ScoreInstrument::Type::Pluck:
                s = StringSample();
                break;
            case ScoreInstrument::Type::Drums:
                break;
            }
            Advance(_phase, dt);
            Advance(_phase2, dt * detune);
            Advance(_phase3, dt / detune);
            if (filtered) s = _filter.Low(s);
            const float v = s * NextEnvelope() * gain;
            dry[i] += v;
            echo[i] += v * in.echo;
            reverb[i] += v * in.reverb;
            // NextEnvelope may have ended the voice on this frame. The frame is still mixed in;
            // the rest of the block is left alone.
            if (!_active) break;
        }
    }

private:
    float NextEnvelope() {
        const ScoreInstrument& in = *_in;
        // Checked in every state, so a short note can release in the middle of its attack. Release
        // scales whatever level was reached, so there is no jump.
        if (!_releasing && _age >= _gateFrames) _releasing = true;
        ++_age;
        if (_releasing) {
            _env *= _releaseCoef;
            if (_env < 1e-4f) _active = false;
        } else if (_attacking) {
            _env += _attackStep;
            if (_env >= 1.0f) {
                _env = 1.0f;
                _attacking = false;
            }
        } else {
            _env = in.sustain + (_env - in.sustain) * _decayCoef;
            // A string or a note without sustain fades out by itself.
            if (in.sustain <= 0 && _env < 1e-4f) _active = false;
        }
        return _env;
    }

    // A plucked string (Karplus-Strong): a burst of filtered noise circulating in a delay line of
    // one period, averaged a little on each pass.
    void StartString() {
        // The upper limit keeps the burst inside the 2048-frame line: 2040 + 2 = 2042. The lower
        // one leaves a delay of at least 1.5 frames, so both slots that StringSample interpolates
        // between have already been written.
        double period = std::clamp(static_cast<double>(_rate) / std::max(_frequency, 20.0f), 2.0, 2040.0);
        _delay = period - 0.5; // the averaging filter delays by half a frame
        _write = 0;
        Svf burst;
        // The burst's cutoff follows velocity as well as brightness, so a harder pluck sounds
        // brighter and not just louder.
        burst.Set(800.0f + 7000.0f * _in->brightness * _velocity, 0.1f, _rate);
        // At 22050 Hz, 110 Hz has a period of 200.45 frames: the burst fills 203 slots, _delay is
        // 199.95 and the first read falls at 3.05, inside the burst.
        const int length = static_cast<int>(std::ceil(period)) + 2;
        for (int i = 0; i < length; ++i)
            _line[static_cast<size_t>(i)] = burst.Low(_noise.Next());
        // Clears what an earlier string on this voice left behind.
        for (size_t i = static_cast<size_t>(length); i < _line.size(); ++i)
            _line[i] = 0;
        _write = length % static_cast<int>(_line.size());
        _last = 0;
        // How much of the string's energy stays each period: brighter strings ring longer.
        _aux = 0.990f + 0.0095f * _in->brightness;
    }

    // Needs ReserveString to have run, since the line's size is the modulus here. Each call moves
    // the string on by one frame, so it must be called once per frame.
    float StringSample() {
        const int size = static_cast<int>(_line.size());
        double read = _write - _delay;
        while (read < 0)
            read += size;
        int i0 = static_cast<int>(read);
        float f = static_cast<float>(read - i0);
        int i1 = (i0 + 1) % size;
        float out = _line[static_cast<size_t>(i0)] * (1.0f - f) + _line[static_cast<size_t>(i1)] * f;
        // Averaging neighbouring frames dulls the high partials faster than the low ones, and _aux
        // sets the loss per pass: 0.99 at brightness 0, 0.9995 at 1. After 100 periods that leaves
        // about 37% and 95% from _aux alone.
        float averaged = 0.5f * (out + _last) * _aux;
        _last = out;
        _line[static_cast<size_t>(_write)] = averaged;
        _write = (_write + 1) % size;
        return out;
    }

    // Each drum is a few decaying parts; their per-frame decay factors are worked out once here.
    void StartDrum() {
        const float r = _rate;
        // A part with rate p falls to 1/e after 1/p seconds and to the 1e-3 end level after about
        // 6.9/p: roughly 0.13 s for the hat and 0.86 s for the open hat.
        auto decay = [r](float perSecond) { return std::exp(-perSecond / r); };
        // Drums do not run the envelope; this fixed value makes Level return 2 for as long as the
        // hit sounds, so quieter voices are taken before it.
        _env = 1;
        _click = 0; // the kick's click and the clap's bursts
        switch (_drum) {
        case DrumHit::Kick:
            _k1 = decay(28);   // pitch sweep
            _k2 = decay(6.5f); // body
            _k3 = decay(400);  // click
            _click = 1;
            break;
        case DrumHit::Snare:
            _k1 = decay(22);
            _k2 = decay(15);
            _filter.Set(5200, 0.1f, r);
            break;
        case DrumHit::Hat:
            _k2 = decay(55);
            break;
        case DrumHit::OpenHat:
            _k2 = decay(8);
            break;
        case DrumHit::Shaker:
            _k2 = decay(30);
            break;
        case DrumHit::Clap:
            _k1 = decay(180); // each burst
            _k2 = decay(16);  // the tail
            _click = 1;
            _aux2 = 0;
            _filter.Set(1300, 0.55f, r);
            break;
        case DrumHit::Tom:
            _k1 = decay(12);
            _k2 = decay(7);
            break;
        case DrumHit::Rim:
            _k2 = decay(90);
            _filter.Set(2400, 0.5f, r);
            break;
        }
    }

    // One synthesised drum hit; it decays on its own and ends when inaudible.
    void RenderDrum(float* dry, float* echo, float* reverb, int offset, int count) {
        const ScoreInstrument& in = *_in;
        const float gain = in.volume * _velocity;
        const float r = _rate;
        for (int i = offset; i < offset + count; ++i) {
            float s = 0;
            float band = 0;
            switch (_drum) {
            case DrumHit::Kick:
                // A falling sine thump with a short click on top.
                _aux *= _k1;
                _aux2 *= _k2;
                _click *= _k3;
                s = Sine()(_phase) * _aux2 + 0.25f * _noise.Next() * _click;
                // The pitch falls from about 166 Hz towards 46 Hz, and is near 90 Hz after 36 ms.
                Advance(_phase, (46.0f + 120.0f * _aux) / r);
                break;
            case DrumHit::Snare: {
                _aux *= _k1;
                _aux2 *= _k2;
                float n = _noise.Next();
                // A one-pole low pass follows the noise; subtracting it from n leaves the high
                // part.
                _hp += 0.35f * (n - _hp);
                s = 0.55f * Sine()(_phase) * _aux + 0.75f * _filter.Low(n - _hp) * _aux2;
                Advance(_phase, (175.0f + 40.0f * _aux) / r);
                break;
            }
            case DrumHit::Hat:
            case DrumHit::OpenHat:
            case DrumHit::Shaker: {
                _aux2 *= _k2;
                float n = _noise.Next();
                _hp += 0.55f * (n - _hp); // what stays above this low pass is the hiss
                float attack =
                    _drum == DrumHit::Shaker ? std::min(1.0f, static_cast<float>(_age) / (0.012f * r)) : 1.0f;
                s = 0.6f * (n - _hp) * _aux2 * attack;
                break;
            }
            case DrumHit::Clap: {
                // Three quick bursts, then a short tail of band-passed noise.
                const int64_t burst1 = static_cast<int64_t>(0.011f * r),
                              burst2 = static_cast<int64_t>(0.023f * r),
                              tail = static_cast<int64_t>(0.03f * r);
                // The first burst comes from StartDrum. At 22050 Hz the others fall on frames 242
                // and 507 and the tail on 661. Testing for equality works because _age goes up by
                // one per frame, across blocks too.
                if (_age == burst1 || _age == burst2) _click = 1;
                if (_age == tail) _aux2 = 0.6f;
                _click *= _k1;
                _aux2 *= _k2;
                _filter.Process(_noise.Next(), band);
                s = 1.6f * band * std::max(_click, _aux2);
                if (_age < tail) _click = std::max(_click, 2e-3f); // not over before the tail
                break;
            }
            case DrumHit::Tom:
                _aux *= _k1;
                _aux2 *= _k2;
                s = Sine()(_phase) * _aux2;
                Advance(_phase, (95.0f + 55.0f * _aux) / r);
                break;
            case DrumHit::Rim:
                _aux2 *= _k2;
                _filter.Process(_noise.Next(), band);
                s = (0.5f * Sine()(_phase) + 0.5f * band) * _aux2;
                Advance(_phase, 1650.0f / r);
                break;
            }
            ++_age;
            const float v = s * gain;
            dry[i] += v;
            echo[i] += v * in.echo;
            reverb[i] += v * in.reverb;
            // Both parts have to be inaudible. The clap's floor of 2e-3 lies above this 1e-3
            // limit, which is what holds it open while _aux2 is still zero.
            if (_age > 64 && _aux2 < 1e-3f && _click < 1e-3f) {
                _active = false;
                break;
            }
        }
    }

    bool _active = false;
    bool _releasing = false;
    bool _attacking = true;
    uint64_t _serial = 0;
    const ScoreInstrument* _in = nullptr;
    float _rate = 22050;
    float _frequency = 440;
    float _velocity = 1;
    DrumHit _drum = DrumHit::Kick;
    int64_t _age = 0;
    int64_t _gateFrames = 1;
    float _env = 0, _attackStep = 1, _decayCoef = 0, _releaseCoef = 0;
    double _phase = 0, _phase2 = 0, _phase3 = 0, _modPhase = 0;
    Svf _filter;
    Noise _noise;
    // Shared scratch whose meaning depends on the instrument: _aux is the loss per pass for a
    // string, and for kick, snare and tom a decaying level that sweeps the pitch.
    float _aux = 1, _aux2 = 1, _hp = 0, _click = 1, _k1 = 1, _k2 = 1, _k3 = 1;
    // Plucked string.
    std::vector<float> _line;
    double _delay = 0;
    int _write = 0;
    float _last = 0;
};

// ---------------------------------------------------------------- effects

class Echo {
public:
    void Prepare(const Score& score) {
        // The delay follows the tempo: 0.75 beats at 120 per minute is 0.375 s, or 8268 frames at
        // 22050 Hz. It is capped at two seconds.
        double seconds = std::min(2.0, score.echo.beats * 60.0 / score.tempo);
        _delay = std::max(1, static_cast<int>(seconds * score.sampleRate));
        _buffer.assign(static_cast<size_t>(_delay), 0.0f);
        _feedback = score.echo.feedback;
        _tone.Set(score.echo.tone, 0.0f, static_cast<float>(score.sampleRate));
    }
    // Adds the echo of `in` to `out`.
    void Process(const float* in, float* out, int count) {
        for (int i = 0; i < count; ++i) {
            // The slot is read before it is overwritten, so a frame comes back exactly _delay
            // frames later. The filtered value is what goes round again, so each repeat is duller
            // than the last.
            float delayed = _buffer[static_cast<size_t>(_pos)];
            float wet = _tone.Low(delayed);
            _buffer[static_cast<size_t>(_pos)] = in[i] + wet * _feedback;
            out[i] += wet;
            _pos = (_pos + 1) % _delay;
        }
    }

private:
    std::vector<float> _buffer;
    int _delay = 1, _pos = 0;
    float _feedback = 0;
    Svf _tone;
};

// Four damped combs in parallel, then two all-passes (after Schroeder and Moorer).
class Reverb {
public:
    void Prepare(const Score& score) {
        // The lengths below are in frames at 22050 Hz; scaling keeps the delays the same in time,
        // so 557 becomes 1114 at 44100. They are prime, so the combs' echoes seldom coincide.
        const float scale = static_cast<float>(score.sampleRate) / 22050.0f;
        const int combs[] = {557, 593, 641, 677};
        const int allpasses[] = {225, 341};
        for (int i = 0; i < 4; ++i)
            _combs[static_cast<size_t>(i)].buffer.assign(
                static_cast<size_t>(std::max(1, static_cast<int>(combs[i] * scale))), 0.0f);
        for (int i = 0; i < 2; ++i)
            _allpasses[static_cast<size_t>(i)].buffer.assign(
                static_cast<size_t>(std::max(1, static_cast<int>(allpasses[i] * scale))), 0.0f);
        // A room from 0 to 1 gives 0.7 to 0.98, below one, so the tail dies away.
        _feedback = 0.7f + 0.28f * score.reverb.room;
        _damping = score.reverb.damping * 0.6f;
    }
    void Process(const float* in, float* out, int count) {
        for (int i = 0; i < count; ++i) {
            float input = in[i] * 0.2f;
            float sum = 0;
            for (Comb& c : _combs) {
                float y = c.buffer[static_cast<size_t>(c.pos)];
                // A low pass inside the loop: more damping makes the high part of the tail fade
                // sooner.
                c.store = y * (1.0f - _damping) + c.store * _damping;
                c.buffer[static_cast<size_t>(c.pos)] = input + c.store * _feedback;
                c.pos = (c.pos + 1) % static_cast<int>(c.buffer.size());
                sum += y;
            }
            for (AllPass& a : _allpasses) {
                float b = a.buffer[static_cast<size_t>(a.pos)];
                float y = b - sum;
                a.buffer[static_cast<size_t>(a.pos)] = sum + b * 0.5f;
                a.pos = (a.pos + 1) % static_cast<int>(a.buffer.size());
                sum = y;
            }
            out[i] += sum;
        }
    }

private:
    struct Comb {
        std::vector<float> buffer;
        int pos = 0;
        float store = 0;
    };
    struct AllPass {
        std::vector<float> buffer;
        int pos = 0;
    };
    std::array<Comb, 4> _combs;
    std::array<AllPass, 2> _allpasses;
    float _feedback = 0.8f, _damping = 0.2f;
};

// Unity below the knee, then a smooth bend that never reaches full scale.
float SoftLimit(float x) {
    constexpr float knee = 0.7f, room = 0.25f;
    float a = std::fabs(x);
    if (a <= knee) return x;
    // The slope is 1 at the knee, so the curves join without a corner, and the output levels off
    // at 0.95. An input of 0.95 comes out as about 0.89.
    float bent = knee + room * std::tanh((a - knee) / room);
    return x < 0 ? -bent : bent;
}

// ---------------------------------------------------------------- the reader

class ScoreReader : public AudioStreamReader {
public:
    ScoreReader(std::shared_ptr<const Score> score, int64_t start) : _score(std::move(score)) {
        _voices.resize(ScoreStream::kMaxVoices);
        for (const ScoreInstrument& in : _score->instruments)
            if (in.type == ScoreInstrument::Type::Pluck) {
                for (Voice& v : _voices)
                    v.ReserveString();
                break;
            }
        _echo.Prepare(*_score);
        _reverb.Prepare(*_score);
        _pos = std::clamp<int64_t>(start, 0, _score->frameCount);
        // Notes that began before the start frame are skipped, so opening in the middle of a held
        // note does not sound it.
        _next = FirstNoteAt(_pos);
    }

    // Frames handed out so far in this pass.
    int64_t Position() const override { return _pos - _ready; }

    // Blocks are always rendered whole, from the pass's start, and handed out from _block: the
    // same frames come out however the reads are sliced.
    size_t Read(std::span<float> out, bool loop) override {
        const Score& score = *_score;
        size_t written = 0;
        while (written < out.size()) {
            if (_ready == 0) {
                if (_pos >= score.frameCount) {
                    if (!loop) break;
                    // On into the next pass; what still sounds rings over the seam.
                    _pos = 0;
                    // Only the position and the note index go back; voices and effects keep their
                    // state.
                    _next = 0;
                }
                // The last block of a pass may be short: 100 frames are rendered as 64 and 36.
                _ready = static_cast<int>(std::min<int64_t>(kBlock, score.frameCount - _pos));
                RenderBlock(_block.data(), _ready);
                _pos += _ready;
                _taken = 0;
            }
            const int n = std::min(_ready, static_cast<int>(out.size() - written));
            std::copy_n(_block.begin() + _taken, n, out.begin() + static_cast<long>(written));
            _taken += n;
            _ready -= n;
            written += static_cast<size_t>(n);
        }
        return written;
    }

private:
    // A binary search, so the notes must be sorted by start; RenderBlock's walk through them
    // relies on the same order.
    size_t FirstNoteAt(int64_t frame) const {
        const auto& notes = _score->notes;
        auto it = std::lower_bound(notes.begin(), notes.end(), frame,
                                   [](const ScoreNote& n, int64_t f) { return n.start < f; });
        return static_cast<size_t>(it - notes.begin());
    }

    Voice& FreeVoice() {
        Voice* best = nullptr;
        for (Voice& v : _voices) {
            if (!v.Active()) return v;
            // With no idle voice the lowest Level goes, the older one on a tie. A releasing voice
            // counts at most 0.5 and a held one at least 1, so a fading note is taken before any
            // held one.
            if (!best || v.Level() < best->Level() ||
                (v.Level() == best->Level() && v.Serial() < best->Serial()))
                best = &v;
        }
        return *best;
    }

    void RenderBlock(float* out, int count) {
        const Score& score = *_score;
        std::fill_n(_dry.begin(), count, 0.0f);
        std::fill_n(_echoSend.begin(), count, 0.0f);
        std::fill_n(_reverbSend.begin(), count, 0.0f);
        // Voices that sound already, then the notes that start inside this block from their frame.
        for (Voice& v : _voices)
            if (v.Active()) v.Render(_dry.data(), _echoSend.data(), _reverbSend.data(), 0, count);
        // _pos is still the block's first frame here, since Read moves it on afterwards. New notes
        // come after the loop above, or they would be rendered twice. A taken voice has already
        // added its old note up to the end of the block.
        while (_next < score.notes.size() && score.notes[_next].start < _pos + count) {
            const ScoreNote& note = score.notes[_next++];
            Voice& v = FreeVoice();
            v.Start(note, score.instruments[note.instrument], static_cast<float>(score.sampleRate),
                    ++_serial);
            const int offset = static_cast<int>(std::max<int64_t>(0, note.start - _pos));
            v.Render(_dry.data(), _echoSend.data(), _reverbSend.data(), offset, count - offset);
        }
        // Each effect reads its own send and adds to the dry bus, so the echo does not feed the
        // reverb. The score's gain and the limiter then act on the whole mix.
        _echo.Process(_echoSend.data(), _dry.data(), count);
        _reverb.Process(_reverbSend.data(), _dry.data(), count);
        for (int i = 0; i < count; ++i)
            out[i] = SoftLimit(_dry[static_cast<size_t>(i)] * score.gain);
    }

    std::shared_ptr<const Score> _score;
    std::vector<Voice> _voices;
    Echo _echo;
    Reverb _reverb;
    std::array<float, kBlock> _dry{}, _echoSend{}, _reverbSend{};
    std::array<float, kBlock> _block{};
    int _ready = 0, _taken = 0; // frames of _block not handed out yet, and those that were
    int64_t _pos = 0;           // the frame after the last one rendered
    size_t _next = 0;
    uint64_t _serial = 0;
};

} // namespace

std::unique_ptr<AudioStreamReader> ScoreStream::Open(int64_t startFrame) const {
    return std::make_unique<ScoreReader>(_score, startFrame);
}

std::shared_ptr<AudioClip> ScoreStream::RenderClip(const Score& score, std::string name) {
    // The clip's function holds its own copy of the score, so the caller's may go away before the
    // samples are made.
    auto shared = std::make_shared<const Score>(score);
    return std::make_shared<AudioClip>(std::move(name), score.sampleRate, score.frameCount, [shared] {
        ScoreReader reader(shared, 0);
        std::vector<float> samples(static_cast<size_t>(shared->frameCount));
        // Read fills the buffer before the resize takes its count. Without looping it stops at
        // frameCount, so anything still ringing there is cut off.
        samples.resize(reader.Read(samples, false));
        std::vector<int16_t> pcm(samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
        return pcm;
    });
}

} // namespace Engine
