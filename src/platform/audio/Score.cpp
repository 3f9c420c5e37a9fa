/*
 * Turns a JSON score into a flat list of timed notes. FromJson reads and clamps the global
 * settings, then reads instruments, patterns and sections into lookups by name, and finally walks
 * the form, passing each section to Expander with the step it starts on. Expander lays patterns
 * and chords on the step grid and appends notes to the Score it shares with FromJson, using
 * FramesPerStep to turn steps into frames. The order matters: sections store instrument indexes,
 * and the expansion needs settings already in range. Faulty values are reported through ctx and
 * replaced or left out, while a score that plays nothing gives no result.
 */
#include "platform/audio/Score.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Engine {

// FromJson fills an instrument through this table and then runs Validate on it, so a new field
// needs an entry here and a range there.
void ScoreInstrument::Reflect(TypeBuilder<ScoreInstrument>& t) {
    t.Field("type", &ScoreInstrument::type)
        .Field("volume", &ScoreInstrument::volume)
        .Field("attack", &ScoreInstrument::attack)
        .Field("decay", &ScoreInstrument::decay)
        .Field("sustain", &ScoreInstrument::sustain)
        .Field("release", &ScoreInstrument::release)
        .Field("gate", &ScoreInstrument::gate)
        .Field("octave", &ScoreInstrument::octave)
        .Field("cutoff", &ScoreInstrument::cutoff)
        .Field("resonance", &ScoreInstrument::resonance)
        .Field("filterEnvelope", &ScoreInstrument::filterEnvelope)
        .Field("filterDecay", &ScoreInstrument::filterDecay)
        .Field("ratio", &ScoreInstrument::ratio)
        .Field("index", &ScoreInstrument::index)
        .Field("indexDecay", &ScoreInstrument::indexDecay)
        .Field("indexSustain", &ScoreInstrument::indexSustain)
        .Field("width", &ScoreInstrument::width)
        .Field("detune", &ScoreInstrument::detune)
        .Field("vibrato", &ScoreInstrument::vibrato)
        .Field("vibratoRate", &ScoreInstrument::vibratoRate)
        .Field("vibratoDelay", &ScoreInstrument::vibratoDelay)
        .Field("bend", &ScoreInstrument::bend)
        .Field("bendTime", &ScoreInstrument::bendTime)
        .Field("brightness", &ScoreInstrument::brightness)
        .Field("echo", &ScoreInstrument::echo)
        .Field("reverb", &ScoreInstrument::reverb);
}

// No ranges are kept here; FromJson clamps the three values right after it reads them.
void ScoreEcho::Reflect(TypeBuilder<ScoreEcho>& t) {
    t.Field("beats", &ScoreEcho::beats)
        .Field("feedback", &ScoreEcho::feedback)
        .Field("tone", &ScoreEcho::tone);
}

void ScoreReverb::Reflect(TypeBuilder<ScoreReverb>& t) {
    t.Field("room", &ScoreReverb::room).Field("damping", &ScoreReverb::damping);
}

double Score::FramesPerStep() const {
    return sampleRate * 60.0 / (static_cast<double>(tempo) * stepsPerBeat);
}

namespace {

// Limits the bars of the form; the tail of a score that does not loop is added on top.
constexpr double kMaxSeconds = 600;
constexpr size_t kMaxNotes = 200000;

// Leaves a value in range untouched and silent; otherwise reports it and overwrites it, so loading
// goes on with a usable number. T is deduced from the value and both bounds, so a float field
// needs float literals and an int field int ones.
template <class T>
void Clamp(T& value, T lo, T hi, const char* field, LoadContext& ctx) {
    if constexpr (std::is_floating_point_v<T>) {
        // NaN fails every comparison and std::clamp cannot repair it, so finiteness is tested
        // first. NaN and both infinities become the lower bound, while a finite value goes to the
        // nearer bound: a volume of 1.5 becomes 1.
        if (std::isfinite(value) && value >= lo && value <= hi) return;
        T fixed = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
        ctx.Error(field, "value " + std::to_string(value) + " out of range [" + std::to_string(lo) + ", " +
                             std::to_string(hi) + "], using " + std::to_string(fixed));
        value = fixed;
    } else {
        if (value >= lo && value <= hi) return;
        T fixed = std::clamp(value, lo, hi);
        ctx.Error(field, "value " + std::to_string(value) + " out of range [" + std::to_string(lo) + ", " +
                             std::to_string(hi) + "], using " + std::to_string(fixed));
        value = fixed;
    }
}

// Runs after the fields are read and changes the instrument in place. The two values in Hz are
// limited by nyquist, half the sample rate, so the same instrument can be clamped differently in
// scores with different rates.
void Validate(ScoreInstrument& i, float nyquist, LoadContext& ctx) {
    Clamp(i.volume, 0.0f, 1.0f, "volume", ctx);
    Clamp(i.attack, 0.0f, 10.0f, "attack", ctx);
    // Decay, release, filterDecay, indexDecay and bendTime start at 0.001 instead of 0, so these
    // durations cannot be zero or negative.
    Clamp(i.decay, 0.001f, 10.0f, "decay", ctx);
    Clamp(i.sustain, 0.0f, 1.0f, "sustain", ctx);
    Clamp(i.release, 0.001f, 10.0f, "release", ctx);
    Clamp(i.gate, 0.05f, 1.0f, "gate", ctx);
    Clamp(i.octave, -4, 4, "octave", ctx);
    Clamp(i.cutoff, 0.0f, nyquist, "cutoff", ctx);
    Clamp(i.resonance, 0.0f, 0.95f, "resonance", ctx);
    Clamp(i.filterEnvelope, 0.0f, nyquist, "filterEnvelope", ctx);
    Clamp(i.filterDecay, 0.001f, 10.0f, "filterDecay", ctx);
    Clamp(i.ratio, 0.0f, 16.0f, "ratio", ctx);
    Clamp(i.index, 0.0f, 20.0f, "index", ctx);
    Clamp(i.indexDecay, 0.001f, 10.0f, "indexDecay", ctx);
    Clamp(i.indexSustain, 0.0f, 1.0f, "indexSustain", ctx);
    Clamp(i.width, 0.05f, 0.95f, "width", ctx);
    Clamp(i.detune, 0.0f, 100.0f, "detune", ctx);
    Clamp(i.vibrato, 0.0f, 2.0f, "vibrato", ctx);
    Clamp(i.vibratoRate, 0.0f, 20.0f, "vibratoRate", ctx);
    Clamp(i.vibratoDelay, 0.0f, 10.0f, "vibratoDelay", ctx);
    Clamp(i.bend, -48.0f, 48.0f, "bend", ctx);
    Clamp(i.bendTime, 0.001f, 10.0f, "bendTime", ctx);
    Clamp(i.brightness, 0.0f, 1.0f, "brightness", ctx);
    Clamp(i.echo, 0.0f, 1.0f, "echo", ctx);
    Clamp(i.reverb, 0.0f, 1.0f, "reverb", ctx);
}

// ---------------------------------------------------------------- pitch names and chords

// Semitone of a note letter within its octave, or -1.
int LetterSemitone(char c) {
    switch (c) {
    case 'C':
        return 0;
    case 'D':
        return 2;
    case 'E':
        return 4;
    case 'F':
        return 5;
    case 'G':
        return 7;
    case 'A':
        return 9;
    case 'B':
        return 11;
    default:
        return -1;
    }
}

// Reads a letter and an optional accidental at text[i]; the pitch class, or -1.
int ReadPitchClass(std::string_view text, size_t& i) {
    // On failure i stays where it was; on success it stands just past the letter and accidental,
    // which is where the callers go on reading the octave or the chord quality.
    if (i >= text.size()) return -1;
    int pc = LetterSemitone(text[i]);
    if (pc < 0) return -1;
    ++i;
    if (i < text.size() && (text[i] == '#' || text[i] == 'b')) {
        pc += text[i] == '#' ? 1 : -1;
        ++i;
    }
    // Adding 12 before the remainder keeps the result in 0..11, since % of a negative number is
    // negative in C++: Cb gives -1 and becomes 11, B# gives 12 and becomes 0. The octave crossing
    // is lost here, so ParseItem puts it back.
    return (pc + 12) % 12;
}

struct Chord {
    int root = 0; // pitch class
    // Semitones above the root. The number of tones decides where chord tone indexes wrap into the
    // next octave.
    std::vector<int> tones{0, 4, 7};
    double bars = 1;
};

// Splits the text into root, quality and an optional length after a colon. "Am7:0.5" gives root 9,
// then 0.5 bars, and the remaining "m7" selects 0, 3, 7, 10. A quality that is not in the table
// rejects the whole chord.
std::optional<Chord> ParseChord(std::string_view text) {
    Chord chord;
    size_t i = 0;
    int pc = ReadPitchClass(text, i);
    if (pc < 0) return std::nullopt;
    chord.root = pc;
    std::string_view rest = text.substr(i);
    if (size_t colon = rest.find(':'); colon != std::string_view::npos) {
        // strtod needs a terminated string, which a string_view does not promise, hence the copy.
        std::string bars(rest.substr(colon + 1));
        char* end = nullptr;
        chord.bars = std::strtod(bars.c_str(), &end);
        // The end pointer must have reached the terminator, so trailing text such as "2x" is
        // refused. Writing the test as !(bars > 0) also catches NaN, which a plain bars <= 0 would
        // let through.
        if (bars.empty() || *end != '\0' || !(chord.bars > 0) || chord.bars > 64) return std::nullopt;
        rest = rest.substr(0, colon);
    }
    // Built once, on the first call. std::less<> lets find take the string_view directly, without
    // building a string.
    static const std::map<std::string, std::vector<int>, std::less<>> qualities = {
        {"", {0, 4, 7}},       {"m", {0, 3, 7}},     {"7", {0, 4, 7, 10}},   {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}}, {"sus2", {0, 2, 7}},  {"sus4", {0, 5, 7}},    {"dim", {0, 3, 6}},
        {"6", {0, 4, 7, 9}},   {"m6", {0, 3, 7, 9}}, {"add9", {0, 4, 7, 14}}};
    auto q = qualities.find(rest);
    if (q == qualities.end()) return std::nullopt;
    chord.tones = q->second;
    return chord;
}

// Equal temperament from A4, note 69, at 440 Hz: note 81 gives 880 and note 57 gives 220.
double Midi(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// ---------------------------------------------------------------- patterns

struct Item {
    enum class Kind { Note, ChordTone, Drum } kind = Kind::Note;
    int value = 0; // midi note, chord tone index, or drum hit
};

// One velocity serves all items of the step, and it has a meaning only for Play.
struct Step {
    enum class Kind { Rest, Hold, Play } kind = Kind::Rest;
    std::vector<Item> items;
    float velocity = 0;
};

struct Pattern {
    std::vector<Step> steps;
    // Used for chord tones only; written notes carry their own octave.
    int octave = 4;
    float velocity = 0.8f;
};

// The letters are lower case and note letters upper case, so the two cannot be confused.
std::optional<DrumHit> DrumOf(char c) {
    switch (c) {
    case 'k':
        return DrumHit::Kick;
    case 's':
        return DrumHit::Snare;
    case 'h':
        return DrumHit::Hat;
    case 'o':
        return DrumHit::OpenHat;
    case 'c':
        return DrumHit::Clap;
    case 't':
        return DrumHit::Tom;
    case 'x':
        return DrumHit::Shaker;
    case 'r':
        return DrumHit::Rim;
    default:
        return std::nullopt;
    }
}

// Tries a drum letter, then a chord tone, then a note name with its octave. The whole text has to
// be used up, so "C5x" is refused, and so is a bare "C" because the octave is required.
std::optional<Item> ParseItem(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.size() == 1)
        if (auto drum = DrumOf(text[0])) return Item{Item::Kind::Drum, static_cast<int>(*drum)};
    if (text[0] == '@') {
        std::string number(text.substr(1));
        char* end = nullptr;
        long n = std::strtol(number.c_str(), &end, 10);
        // An index may be negative to reach below the root; PlayPattern folds it into octaves.
        if (number.empty() || *end != '\0' || n < -24 || n > 24) return std::nullopt;
        return Item{Item::Kind::ChordTone, static_cast<int>(n)};
    }
    size_t i = 0;
    int pc = ReadPitchClass(text, i);
    if (pc < 0 || i >= text.size()) return std::nullopt;
    // The accidental may cross the octave (Cb4 is B3).
    int letter = LetterSemitone(text[0]);
    // Reading text[1] is in bounds because at least one character follows the pitch that was just
    // read. Only B# and Cb leave their octave, as ReadPitchClass has wrapped them to 0 and 11.
    int shift = text[1] == '#' && letter == 11 ? 1 : text[1] == 'b' && letter == 0 ? -1 : 0;
    std::string octave(text.substr(i));
    char* end = nullptr;
    long o = std::strtol(octave.c_str(), &end, 10);
    if (*end != '\0' || o < 0 || o > 8) return std::nullopt;
    // C4 gives 12 * 5 + 0 = 60. Cb4 gives 60 + 11 - 12 = 59, the same as B3.
    return Item{Item::Kind::Note, static_cast<int>(12 * (o + 1) + pc + 12 * shift)};
}

// Accepts plain text, or an object whose octave and velocity override the defaults. Problems are
// reported, yet a pattern is returned in each case, possibly without steps; PlayPattern skips such
// a pattern.
Pattern ParsePattern(const Json& json, LoadContext& ctx) {
    Pattern pattern;
    std::string text;
    if (json.is_string()) {
        text = json.get<std::string>();
    } else if (json.is_object() && json.contains("notes") && json["notes"].is_string()) {
        text = json["notes"].get<std::string>();
        if (json.contains("octave")) {
            if (json["octave"].is_number_integer())
                pattern.octave = json["octave"].get<int>();
            else
                ctx.Error("octave", "expected a whole number, got " + json["octave"].dump());
            Clamp(pattern.octave, 0, 8, "octave", ctx);
        }
        if (json.contains("velocity")) {
            if (json["velocity"].is_number())
                pattern.velocity = json["velocity"].get<float>();
            else
                ctx.Error("velocity", "expected a number, got " + json["velocity"].dump());
            Clamp(pattern.velocity, 0.0f, 1.0f, "velocity", ctx);
        }
    } else {
        ctx.Error("", "expected pattern text or {\"notes\": \"...\"}, got " + json.dump());
        return pattern;
    }
    size_t pos = 0;
    int index = 0;
    while (pos < text.size()) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
        size_t end = pos;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        // Reached when only white space was left at the end of the text.
        if (end == pos) break;
        std::string_view token(text.data() + pos, end - pos);
        pos = end;
        // Bar lines make no step and do not advance index, so the step numbers in messages count
        // from 0 over real steps only.
        if (token == "|") continue;
        Step step;
        if (token == ".") {
            step.kind = Step::Kind::Rest;
        } else if (token == "-") {
            step.kind = Step::Kind::Hold;
        } else {
            step.kind = Step::Kind::Play;
            step.velocity = pattern.velocity;
            std::string_view body = token;
            if (body.back() == '!' || body.back() == '?') {
                // The accent ignores the pattern's velocity, while the soft mark scales it: 0.8
                // becomes 0.44.
                step.velocity = body.back() == '!' ? 1.0f : pattern.velocity * 0.55f;
                body.remove_suffix(1);
            }
            // Cuts the token at each plus sign, so "C4+E4" gives two items that start together.
            while (!body.empty()) {
                size_t plus = body.find('+');
                std::string_view part = body.substr(0, plus);
                if (auto item = ParseItem(part)) {
                    step.items.push_back(*item);
                } else {
                    ctx.Error("step " + std::to_string(index),
                              "\"" + std::string(token) +
                                  "\" is not a note, chord tone or drum hit; "
                                  "played as a rest");
                    // One bad part silences the whole step, including parts already read. The step
                    // itself is still added below, so the ones after it keep their place in time.
                    step.items.clear();
                    step.kind = Step::Kind::Rest;
                    break;
                }
                if (plus == std::string_view::npos) break;
                body.remove_prefix(plus + 1);
            }
        }
        pattern.steps.push_back(std::move(step));
        ++index;
    }
    if (pattern.steps.empty()) ctx.Error("", "the pattern has no steps");
    return pattern;
}

// ---------------------------------------------------------------- sections

struct Play {
    std::string pattern; // "chords": the section's chords held
    // One shift per repeat of the pattern, used in rotation. It must not be empty, because
    // PlayPattern takes a remainder by its size.
    std::vector<int> transpose{0};
};

struct Section {
    int bars = 4;
    std::vector<Chord> chords;
    std::vector<std::pair<int, Play>> plays; // instrument index, what it plays
};

// A bare string is a pattern name without transposition. Whether that pattern exists is checked
// later, when Expander looks it up.
std::optional<Play> ParsePlay(const Json& json, LoadContext& ctx) {
    Play play;
    if (json.is_string()) {
        play.pattern = json.get<std::string>();
        return play;
    }
    if (json.is_object() && json.contains("pattern") && json["pattern"].is_string()) {
        play.pattern = json["pattern"].get<std::string>();
        if (json.contains("transpose")) {
            const Json& t = json["transpose"];
            play.transpose.clear();
            if (t.is_array())
                for (const Json& v : t)
                    if (v.is_number_integer() && std::abs(v.get<int>()) <= 36)
                        play.transpose.push_back(v.get<int>());
            // Comparing the sizes reveals entries that were dropped: [0, 50, 5] is reported and
            // goes on as 0, 5. If nothing usable is left, a single 0 keeps the list from being
            // empty.
            if (play.transpose.empty() || !t.is_array() || play.transpose.size() != t.size()) {
                ctx.Error("transpose", "expected a list of whole semitones within 36, got " + t.dump());
                if (play.transpose.empty()) play.transpose = {0};
            }
        }
        return play;
    }
    ctx.Error("", "expected a pattern name or {\"pattern\": ..., \"transpose\": [...]}, got " + json.dump());
    return std::nullopt;
}

// Expands one section's plays into notes, from step `first`.
class Expander {
public:
    // Keeps references to both, so they must outlive the expander. The score's instruments and
    // timing settings have to be final before the first call to Section, since the notes are
    // computed from them.
    Expander(Score& score, const std::map<std::string, Pattern, std::less<>>& patterns)
        : _score(score), _patterns(patterns) {}

    // Places one section at step first of the whole score. Steps inside the section count from 0,
    // and first is added only when notes are written.
    void Section(const Section& section, int64_t first, LoadContext& ctx) {
        const int64_t stepsPerBar = static_cast<int64_t>(_score.beatsPerBar) * _score.stepsPerBeat;
        const int64_t count = section.bars * stepsPerBar;
        // The chord in force at each step of the section.
        std::vector<const Chord*> chordAt(static_cast<size_t>(count), nullptr);
        std::vector<std::pair<int64_t, int64_t>> chordSpans; // start step, length
        if (!section.chords.empty()) {
            int64_t step = 0;
            // Goes round the chord list until the section is full and cuts the last chord at its
            // end. With 16 steps per bar and 3 bars, "C:2 G:2" gives C steps 0 to 31 and G steps
            // 32 to 47.
            for (size_t c = 0; step < count; c = (c + 1) % section.chords.size()) {
                const Chord& chord = section.chords[c];
                // At least one step, otherwise a very short chord could round to 0 and the loop
                // would not move on.
                int64_t length = std::max<int64_t>(1, std::llround(chord.bars * stepsPerBar));
                int64_t end = std::min(count, step + length);
                // The stored pointers refer to section.chords, which stays unchanged during this
                // call.
                for (int64_t s = step; s < end; ++s)
                    chordAt[static_cast<size_t>(s)] = &chord;
                chordSpans.push_back({step, end - step});
                step = end;
            }
        }
        for (const auto& [instrument, play] : section.plays) {
            // Tested before the lookup, so this word wins over a pattern of the same name.
            if (play.pattern == "chords") {
                for (const auto& [start, length] : chordSpans)
                    HoldChord(instrument, *chordAt[static_cast<size_t>(start)], first + start, length);
                continue;
            }
            auto it = _patterns.find(play.pattern);
            if (it == _patterns.end()) {
                ctx.Error(_score.instrumentNames[static_cast<size_t>(instrument)],
                          "no pattern named \"" + play.pattern + "\"; not played");
                continue;
            }
            PlayPattern(instrument, it->second, play.transpose, chordAt, first, count, ctx);
        }
    }

private:
    // Rounds the absolute position, with odd steps delayed by the swing. At 6000 frames per step
    // and swing 0.5, step 1 starts at 9000 and step 2 at 12000, so the first note of a pair gets
    // longer and the second shorter.
    int64_t FrameOf(int64_t step) const {
        double frame = static_cast<double>(step) * _score.FramesPerStep();
        if (step % 2 == 1) frame += _score.swing * _score.FramesPerStep();
        return std::llround(frame);
    }

    void Add(int instrument, int midi, int64_t startStep, int64_t steps, float velocity) {
        midi += 12 * _score.instruments[static_cast<size_t>(instrument)].octave;
        // Checked after the octave shift; a note outside 12..120 is dropped without a message.
        if (midi < 12 || midi > 120) return;
        ScoreNote note;
        note.instrument = static_cast<uint16_t>(instrument);
        note.frequency = static_cast<float>(Midi(midi));
        note.velocity = velocity;
        note.start = FrameOf(startStep);
        // The difference of two rounded positions makes a note end exactly where the next step
        // begins, swing included. The minimum of 1 keeps a note from having no length.
        note.length = std::max<int64_t>(1, FrameOf(startStep + steps) - note.start);
        _score.notes.push_back(note);
    }

    void HoldChord(int instrument, const Chord& chord, int64_t startStep, int64_t steps) {
        // Close voicing around middle C: each tone in G3 .. F#4.
        for (int tone : chord.tones) {
            int pc = (chord.root + tone) % 12;
            int midi = 60 + pc;
            // For a C chord the classes 0, 4, 7 give 60, 64 and 67, and the last drops to 55.
            // Chords thus stay in one narrow range whatever their root is.
            if (midi >= 67) midi -= 12;
            if (midi < 55) midi += 12;
            Add(instrument, midi, startStep, steps, 0.7f);
        }
    }

    // Walks the section step by step and repeats the pattern as often as needed. Notes wait in
    // open until a rest, a new step or the section's end shows how long they are. "E5 - G5 ."
    // writes E5 with 2 steps and G5 with 1.
    void PlayPattern(int instrument, const Pattern& pattern, const std::vector<int>& transpose,
                     const std::vector<const Chord*>& chordAt, int64_t first, int64_t count,
                     LoadContext& ctx) {
        // Also prevents a remainder by zero in the loop.
        if (pattern.steps.empty()) return;
        const int64_t length = static_cast<int64_t>(pattern.steps.size());
        struct Open {
            Item item;
            int midi;
            int64_t start;
            float velocity;
        };
        std::vector<Open> open;
        // Writes out what is sounding, with at as its end. Drum hits use only their start, so
        // holding one changes nothing, and neither transposition nor the instrument's octave
        // affects them.
        auto close = [&](int64_t at) {
            for (const Open& o : open)
                if (o.item.kind == Item::Kind::Drum)
                    AddDrum(instrument, static_cast<DrumHit>(o.item.value), first + o.start, o.velocity);
                else
                    Add(instrument, o.midi, first + o.start, at - o.start, o.velocity);
            open.clear();
        };
        bool warnedChord = false;
        for (int64_t s = 0; s < count; ++s) {
            const Step& step = pattern.steps[static_cast<size_t>(s % length)];
            // s / length is the number of the repeat. With 16 steps and shifts 0, 5, steps 0 to 15
            // use 0, steps 16 to 31 use 5, and then it starts over.
            const int shift =
                transpose[static_cast<size_t>((s / length) % static_cast<int64_t>(transpose.size()))];
            // Must come before close, or a hold would end the very notes it is meant to lengthen.
            if (step.kind == Step::Kind::Hold) continue;
            close(s);
            if (step.kind == Step::Kind::Rest) continue;
            for (const Item& item : step.items) {
                int midi = 0;
                if (item.kind == Item::Kind::Note) {
                    midi = item.value + shift;
                } else if (item.kind == Item::Kind::ChordTone) {
                    const Chord* chord = chordAt[static_cast<size_t>(s)];
                    if (!chord) {
                        // Reported once per played pattern, not for each step.
                        if (!warnedChord)
                            ctx.Error(_score.instrumentNames[static_cast<size_t>(instrument)],
                                      "chord tones in a section without chords; not played");
                        warnedChord = true;
                        continue;
                    }
                    const int n = static_cast<int>(chord->tones.size());
                    // Division rounded down, as plain integer division rounds toward zero. With
                    // three tones, index 3 gives octave 1 and tone 0, and index -1 gives octave -1
                    // and tone 2, the fifth below the root, so j always lies within the chord.
                    const int k = item.value >= 0 ? item.value / n : -((-item.value + n - 1) / n);
                    const int j = item.value - k * n;
                    midi = 12 * (pattern.octave + 1) + chord->root + chord->tones[static_cast<size_t>(j)] +
                           12 * k + shift;
                }
                // The pitch is fixed here, so a held chord tone keeps it even if the chord changes
                // underneath.
                open.push_back({item, midi, s, step.velocity});
            }
        }
        // Ends what still sounds at the section's end; a hold at the start of the next section
        // cannot prolong it.
        close(count);
    }

    void AddDrum(int instrument, DrumHit hit, int64_t step, float velocity) {
        ScoreNote note;
        note.instrument = static_cast<uint16_t>(instrument);
        note.drum = hit;
        note.velocity = velocity;
        note.start = FrameOf(step);
        note.length = 1;
        _score.notes.push_back(note);
    }

    Score& _score;
    const std::map<std::string, Pattern, std::less<>>& _patterns;
};

template <class T>
void ReadNumber(const Json& from, const char* field, T& out, LoadContext& ctx) {
    // A missing field is no error and keeps the value out already has; a value of the wrong type
    // is reported and keeps it too.
    if (!from.contains(field)) return;
    const Json& v = from[field];
    // Has to be tested before the integral branch, because bool counts as an integral type in C++.
    if constexpr (std::is_same_v<T, bool>) {
        if (v.is_boolean())
            out = v.get<bool>();
        else
            ctx.Error(field, "expected true or false, got " + v.dump());
    } else if constexpr (std::is_integral_v<T>) {
        if (v.is_number_integer())
            out = v.get<T>();
        else
            ctx.Error(field, "expected a whole number, got " + v.dump());
    } else {
        if (v.is_number())
            out = v.get<T>();
        else
            ctx.Error(field, "expected a number, got " + v.dump());
    }
}

} // namespace

// Each stage uses the results of the ones before it, so their order cannot be changed freely.
std::optional<Score> Score::FromJson(const Json& json, LoadContext& ctx) {
    if (!json.is_object() || !json.contains("score") || !json["score"].is_object()) {
        ctx.Error("", "expected {\"score\": {...}}");
        return std::nullopt;
    }
    const Json& s = json["score"];
    LoadContext::Scope scope(ctx, "score");
    Score score;
    ReadNumber(s, "sampleRate", score.sampleRate, ctx);
    ReadNumber(s, "tempo", score.tempo, ctx);
    ReadNumber(s, "beatsPerBar", score.beatsPerBar, ctx);
    ReadNumber(s, "stepsPerBeat", score.stepsPerBeat, ctx);
    ReadNumber(s, "swing", score.swing, ctx);
    ReadNumber(s, "gain", score.gain, ctx);
    ReadNumber(s, "loop", score.loop, ctx);
    ReadNumber(s, "tail", score.tail, ctx);
    // These limits hold for all that follows: the tempo and the step counts stay above zero, so
    // FramesPerStep and the division by stepsPerBar are defined.
    Clamp(score.sampleRate, 8000, 48000, "sampleRate", ctx);
    Clamp(score.tempo, 30.0f, 300.0f, "tempo", ctx);
    Clamp(score.beatsPerBar, 1, 16, "beatsPerBar", ctx);
    Clamp(score.stepsPerBeat, 1, 8, "stepsPerBeat", ctx);
    Clamp(score.swing, 0.0f, 0.5f, "swing", ctx);
    Clamp(score.gain, 0.0f, 4.0f, "gain", ctx);
    Clamp(score.tail, 0.0f, 10.0f, "tail", ctx);
    if (s.contains("echo")) {
        LoadContext::Scope e(ctx, "echo");
        TypeOf<ScoreEcho>().ReadFields(&score.echo, s["echo"], ctx);
        Clamp(score.echo.beats, 0.05f, 4.0f, "beats", ctx);
        Clamp(score.echo.feedback, 0.0f, 0.9f, "feedback", ctx);
        Clamp(score.echo.tone, 200.0f, 11000.0f, "tone", ctx);
    }
    if (s.contains("reverb")) {
        LoadContext::Scope r(ctx, "reverb");
        TypeOf<ScoreReverb>().ReadFields(&score.reverb, s["reverb"], ctx);
        Clamp(score.reverb.room, 0.0f, 0.98f, "room", ctx);
        Clamp(score.reverb.damping, 0.0f, 1.0f, "damping", ctx);
    }

    // Taken after the sample rate is clamped, so the filter limits fit the rate that is really
    // used; 22050 gives 11025.
    const float nyquist = static_cast<float>(score.sampleRate) / 2;
    std::map<std::string, int, std::less<>> instrumentIndex;
    if (s.contains("instruments") && s["instruments"].is_object()) {
        for (const auto& [name, fields] : s["instruments"].items()) {
            LoadContext::Scope i(ctx, "instruments." + name);
            ScoreInstrument instrument;
            TypeOf<ScoreInstrument>().ReadFields(&instrument, fields, ctx);
            Validate(instrument, nyquist, ctx);
            // The size before the push is the new instrument's position. Names and instruments are
            // pushed together, so one index serves both lists.
            instrumentIndex[name] = static_cast<int>(score.instruments.size());
            score.instrumentNames.push_back(name);
            score.instruments.push_back(instrument);
        }
    } else {
        ctx.Error("instruments", "expected an object of instruments by name");
    }

    // Optional, since a score can consist of held chords alone.
    std::map<std::string, Pattern, std::less<>> patterns;
    if (s.contains("patterns") && s["patterns"].is_object()) {
        for (const auto& [name, pattern] : s["patterns"].items()) {
            LoadContext::Scope p(ctx, "patterns." + name);
            patterns[name] = ParsePattern(pattern, ctx);
        }
    }

    std::map<std::string, Section, std::less<>> sections;
    if (s.contains("sections") && s["sections"].is_object()) {
        for (const auto& [name, fields] : s["sections"].items()) {
            LoadContext::Scope sc(ctx, "sections." + name);
            Section section;
            if (!fields.is_object()) {
                ctx.Error("", "expected an object with bars, chords and play");
                // The section is not stored, so a form that names it gets a second message.
                continue;
            }
            ReadNumber(fields, "bars", section.bars, ctx);
            Clamp(section.bars, 1, 256, "bars", ctx);
            if (fields.contains("chords")) {
                if (!fields["chords"].is_string()) {
                    ctx.Error("chords", "expected chord names, got " + fields["chords"].dump());
                } else {
                    std::string text = fields["chords"].get<std::string>();
                    size_t pos = 0;
                    while (pos < text.size()) {
                        size_t end = text.find(' ', pos);
                        if (end == std::string::npos) end = text.size();
                        std::string_view token(text.data() + pos, end - pos);
                        // Moves past the space; two spaces in a row give an empty token, which is
                        // skipped below.
                        pos = end + 1;
                        if (token.empty() || token == "|") continue;
                        if (auto chord = ParseChord(token))
                            section.chords.push_back(*chord);
                        else
                            ctx.Error("chords", "\"" + std::string(token) + "\" is not a chord; left out");
                    }
                }
            }
            if (fields.contains("play") && fields["play"].is_object()) {
                for (const auto& [instrument, what] : fields["play"].items()) {
                    LoadContext::Scope pl(ctx, "play." + instrument);
                    auto it = instrumentIndex.find(instrument);
                    if (it == instrumentIndex.end()) {
                        ctx.Error("", "no instrument named \"" + instrument + "\"; not played");
                        continue;
                    }
                    // A single entry is wrapped in a list, so one instrument can play one pattern
                    // or several at the same time.
                    const Json list = what.is_array() ? what : Json::array({what});
                    for (const Json& entry : list)
                        if (auto play = ParsePlay(entry, ctx)) section.plays.push_back({it->second, *play});
                }
            }
            sections[name] = std::move(section);
        }
    }

    int64_t step = 0;
    Expander expander(score, patterns);
    const int64_t stepsPerBar = static_cast<int64_t>(score.beatsPerBar) * score.stepsPerBeat;
    if (s.contains("form") && s["form"].is_array()) {
        LoadContext::Scope f(ctx, "form");
        for (const Json& name : s["form"]) {
            auto it = name.is_string() ? sections.find(name.get<std::string>()) : sections.end();
            if (it == sections.end()) {
                ctx.Error("", "no section named " + name.dump() + "; left out");
                continue;
            }
            // Tests the section as a whole before placing it, so the form ends at a section
            // boundary. At tempo 120 with four beats a bar lasts 2 seconds, so 300 bars fit.
            if ((step + it->second.bars * stepsPerBar) * score.FramesPerStep() >
                kMaxSeconds * score.sampleRate) {
                ctx.Error("", "the form is longer than " + std::to_string(static_cast<int>(kMaxSeconds)) +
                                  " s; cut after " + std::to_string(step / stepsPerBar) + " bars");
                break;
            }
            expander.Section(it->second, step, ctx);
            step += it->second.bars * stepsPerBar;
        }
    } else {
        ctx.Error("form", "expected a list of section names");
    }
    if (score.notes.size() > kMaxNotes) {
        ctx.Error("", std::to_string(score.notes.size()) + " notes are too many; kept the first " +
                          std::to_string(kMaxNotes));
        score.notes.resize(kMaxNotes);
    }
    // Sections are expanded one play after another, so the notes are not yet in time order. The
    // stable sort keeps notes with the same start in the order they were added.
    std::stable_sort(score.notes.begin(), score.notes.end(),
                     [](const ScoreNote& a, const ScoreNote& b) { return a.start < b.start; });
    // Counted from the steps placed, not from the last note, so closing rests keep their time. A
    // looping score gets no tail and its pass ends with the last bar.
    score.frameCount = std::llround(static_cast<double>(step) * score.FramesPerStep());
    if (!score.loop) score.frameCount += std::llround(score.tail * score.sampleRate);
    // Reached for example when the form is empty, or when all notes fell outside the pitch range.
    if (score.notes.empty() || score.frameCount <= 0) {
        ctx.Error("", "the score plays no note");
        return std::nullopt;
    }
    return score;
}

} // namespace Engine
