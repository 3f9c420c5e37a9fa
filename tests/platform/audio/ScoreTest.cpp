// Scores: patterns on the step grid become notes at the right frames and pitches (holds, rests,
// chord tones, transposed repeats, held chords, drums); faults are named with their field; the
// player renders the same sound however it is sliced, loops without a seam, never clips, and
// plays notes in tune; a streamed clip is fed in chunks that join up exactly.
#include "platform/audio/Score.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioStreamFeed.h"
#include "platform/audio/ScorePlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

#include <algorithm>
#include <cmath>

using namespace Engine;

namespace {

// A score at 120 bpm with 4 steps a beat and a rate that makes a step 1000 frames.
std::optional<Score> Parse(const std::string& body, LoadContext& ctx) {
    // At 120 bpm a beat lasts 0.5 s and a step a quarter of that, 0.125 s, which is 1000 frames at
    // 8000 per second. The body is pasted in after a comma, so it must hold at least one JSON
    // member and no trailing comma.
    Json json =
        Json::parse(R"({"score": {"sampleRate": 8000, "tempo": 120, "beatsPerBar": 4, "stepsPerBeat": 4,
        "instruments": {"lead": {"type": "Sine"}, "bass": {"type": "Triangle", "octave": -1},
                        "kit": {"type": "Drums"}},)" +
                    body + "}}");
    return Score::FromJson(json, ctx);
}

// For bodies that are meant to be faultless: an error while reading fails the test, even when a
// score still comes out.
std::optional<Score> Parse(const std::string& body) {
    LoadContext ctx("test");
    auto score = Parse(body, ctx);
    EXPECT_EQ(ctx.errors, 0);
    return score;
}

// Converts a frequency to the nearest MIDI note number, with 440 Hz as 69 and twelve numbers to
// the octave: 261.63 Hz gives 60, middle C. Rounding hides small float errors, and the frequency
// must be above 0.
int MidiOf(float frequency) {
    return static_cast<int>(std::lround(69 + 12 * std::log2(frequency / 440.0)));
}

// Collects up to the given number of frames through repeated reads of at most one slice. The slice
// must be larger than 0, or the loop would make no progress.
std::vector<float> ReadAll(AudioStreamReader& reader, size_t frames, bool loop, size_t slice) {
    std::vector<float> out;
    std::vector<float> chunk(slice);
    while (out.size() < frames) {
        // The last slice shrinks to what is still wanted, so the result is never longer than asked
        // for.
        chunk.resize(std::min(slice, frames - out.size()));
        size_t n = reader.Read(chunk, loop);
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
        // A short read is the sign that the stream has ended; asking again would only yield
        // nothing.
        if (n < chunk.size()) break;
    }
    return out;
}

// A short looping tune with a long ringing note at the end of the pass, and drums.
const char* kTune = R"({"score": {"tempo": 150, "loop": true, "gain": 1,
    "echo": {"beats": 0.5, "feedback": 0.4}, "reverb": {"room": 0.8},
    "instruments": {"pad": {"type": "SuperSaw", "detune": 12, "cutoff": 1500, "release": 1.5, "reverb": 0.5},
                    "lead": {"type": "FM", "ratio": 2, "index": 2, "echo": 0.4},
                    "pluck": {"type": "Pluck"}, "kit": {"type": "Drums"}},
    "patterns": {"mel": "C5 E5 G5 - . C6 - - ", "arp": {"notes": "@0 @1 @2 @1", "octave": 4},
                 "beat": "k h s+c h k o x r"},
    "sections": {"A": {"bars": 1, "chords": "C G", "play": {"pad": "chords", "lead": "mel", "pluck": "arp", "kit": "beat"}}},
    "form": ["A"]}})";

} // namespace

TEST(ScoreTest, StepsHoldsAndRestsBecomeNotesAtTheirFrames) {
    auto score = Parse(R"("patterns": {"p": "C4 - - . E4 . G4 -"},
        "sections": {"s": {"bars": 1, "play": {"lead": "p"}}}, "form": ["s"])");
    ASSERT_TRUE(score);
    EXPECT_DOUBLE_EQ(score->FramesPerStep(), 1000);
    EXPECT_EQ(score->frameCount, 16 * 1000 + 8000)
        << "one bar and the 1 s tail of a score that does not loop";
    // The 8-step pattern repeats to fill the 16-step bar.
    ASSERT_EQ(score->notes.size(), 6u);
    struct Expect {
        int64_t start, length;
        int midi;
    };
    // "C4 - -" is a note held for two more steps, 3000 frames in all, and the rests leave gaps.
    // The last three notes are the first three again, moved by 8 steps or 8000 frames.
    const Expect expected[] = {{0, 3000, 60},    {4000, 1000, 64},  {6000, 2000, 67},
                               {8000, 3000, 60}, {12000, 1000, 64}, {14000, 2000, 67}};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(score->notes[i].start, expected[i].start);
        EXPECT_EQ(score->notes[i].length, expected[i].length);
        EXPECT_EQ(MidiOf(score->notes[i].frequency), expected[i].midi);
    }
}

TEST(ScoreTest, ChordTonesTransposedRepeatsHeldChordsAndDrums) {
    // Each chord fills half the bar, 8 steps, just as long as the patterns, so every repeat meets
    // a new chord. Tone numbers run past the chord by octaves: Am has three tones, so @3 is its
    // root an octave up (57) and @-1 its fifth an octave down (40), while G7 has a fourth tone and
    // @3 is that F (53). The transpose list gives one shift for each repeat, here 0 and then 3
    // semitones.
    auto score = Parse(R"("patterns": {"b": {"notes": "@0 @1 @2 @3 @-1 . . .", "octave": 3},
                                       "t": "A4 . . . . . . .", "d": "k+h . s! h? . . . ."},
        "sections": {"s": {"bars": 1, "chords": "Am:0.5 G7:0.5",
                           "play": {"bass": "b", "lead": [{"pattern": "t", "transpose": [0, 3]}, "chords"], "kit": "d"}}},
        "form": ["s"])");
    ASSERT_TRUE(score);
    // Notes refer to their instrument by its position in the name list. An unknown name gives the
    // list's size, which matches no position in it.
    auto index = [&](const std::string& name) {
        auto& names = score->instrumentNames;
        return static_cast<uint16_t>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    std::vector<int> bass, lead;
    std::vector<std::pair<int64_t, DrumHit>> drums;
    std::vector<float> velocities;
    for (const ScoreNote& n : score->notes) {
        if (n.instrument == index("bass")) bass.push_back(MidiOf(n.frequency));
        if (n.instrument == index("lead")) lead.push_back(MidiOf(n.frequency));
        if (n.instrument == index("kit")) {
            drums.push_back({n.start, n.drum});
            velocities.push_back(n.velocity);
        }
    }
    // Am from octave 3 (one octave lower on the bass): A2 C3 E3 A3 E2; then G7: G2 B2 D3 F3 F2.
    EXPECT_EQ(bass, (std::vector<int>{45, 48, 52, 57, 40, 43, 47, 50, 53, 41}));
    // A4 then A4 + 3 (C5); the held chords close around middle C: Am = A3 C4 E4, G7 = G3 B3 D4 F4.
    std::sort(lead.begin(), lead.end());
    // The values are sorted first, because the melody and the chords share one instrument and
    // their order among each other doesn't matter. There are nine: three tones of Am, four of G7
    // and two of melody.
    EXPECT_EQ(lead, (std::vector<int>{55, 57, 59, 60, 62, 64, 65, 69, 72}));
    // One pass of the pattern has four hits, two of them together in "k+h", and the 8 steps are
    // played twice in the bar.
    ASSERT_EQ(drums.size(), 8u);
    EXPECT_EQ(drums[0].first, 0);
    EXPECT_EQ(drums[2], (std::pair<int64_t, DrumHit>{2000, DrumHit::Snare}));
    EXPECT_FLOAT_EQ(velocities[2], 1.0f) << "accented";
    // Index 3 is the hat marked "?" and index 0 belongs to the unmarked pair on the first step.
    EXPECT_LT(velocities[3], velocities[0]) << "soft";
}

TEST(ScoreTest, FaultsAreNamedWithTheirFieldAndSkipped) {
    LoadContext ctx("content/Audio/Music/Bad.json");
    LogCapture log;
    // The helper's header already sets a tempo of 120; this second value under the same key comes
    // later and is the one read. It is then limited to 300 and reported.
    auto score = Parse(R"("tempo": 9000,
        "patterns": {"p": "C4 X9 - @@ k"},
        "sections": {"s": {"bars": 1, "chords": "C Hm",
                           "play": {"lead": "p", "tuba": "p", "bass": ["nothing", {"pattern": "p", "transpose": "up"}]}}},
        "form": ["s", "missing"])",
                       ctx);
    ASSERT_TRUE(score) << "what is sound still plays";
    EXPECT_FLOAT_EQ(score->tempo, 300);
    // Steps are counted from 0, so X9 is step 1 and @@ is step 3. Pattern p is used by more than
    // one instrument, yet each of its faults may be reported only once.
    for (const char* part : {"score.tempo", "patterns.p.step 1", "patterns.p.step 3", "chords", "\"Hm\"",
                             "play.tuba", "\"nothing\"", "transpose", "\"missing\""})
        EXPECT_EQ(log.Count(Log::Level::Error, part), 1) << part;
    // Both counts are equal only if every error line names the file it came from.
    EXPECT_EQ(log.Count(Log::Level::Error, "content/Audio/Music/Bad.json"), log.Count(Log::Level::Error));

    log.Clear();
    LoadContext empty("content/Audio/Music/Empty.json");
    // The section has a length but plays no pattern, so there is nothing to hear and the score is
    // refused, not returned as silence.
    EXPECT_FALSE(Parse(R"("patterns": {}, "sections": {"s": {"bars": 2}}, "form": ["s"])", empty));
    EXPECT_EQ(log.Count(Log::Level::Error, "plays no note"), 1);
}

TEST(ScorePlayerTest, TheSoundIsTheSameHoweverItIsSlicedAndTheLoopHasNoSeam) {
    LoadContext ctx("tune");
    auto score = Score::FromJson(Json::parse(kTune), ctx);
    ASSERT_TRUE(score);
    ScoreStream stream(std::make_shared<Score>(*score));
    const size_t pass = static_cast<size_t>(stream.FrameCount());
    auto whole = stream.Open(0);
    // Two passes are read in a single call as the reference; the loop join falls in the middle of
    // it.
    std::vector<float> a = ReadAll(*whole, 2 * pass, true, 2 * pass);
    auto sliced = stream.Open(0);
    // Slices of 777 frames make the reader break off and continue many times, so oscillator, echo
    // or reverb state lost between two reads would show as a difference. The comparison is exact,
    // with no tolerance.
    std::vector<float> b = ReadAll(*sliced, 2 * pass, true, 777);
    ASSERT_EQ(a.size(), 2 * pass);
    EXPECT_EQ(a, b);
    float peak = 0;
    for (float s : a)
        peak = std::max(peak, std::fabs(s));
    // The lower bound rules out that the two readings are equal merely because both are silent.
    EXPECT_GT(peak, 0.05f);
    EXPECT_LT(peak, 1.0f);
    // The second pass starts with the tail of the first ringing on (reverb, echo, the long pad),
    // so it differs from the very first start, and the join is as smooth as the music around it.
    double startDiff = 0;
    for (size_t i = 0; i < 2000; ++i)
        startDiff += std::fabs(a[pass + i] - a[i]);
    // Summed over 2000 frames, this needs an average difference of just 0.0005, which the ringing
    // tail provides easily; a reader that began again from a clean state would give 0.
    EXPECT_GT(startDiff, 1.0);
    float biggestStep = 0;
    // The largest jump between neighbouring samples in the second half of the pass sets the limit
    // for the jump across the join, from a[pass - 1] to a[pass]. A click there would exceed it.
    for (size_t i = pass / 2; i + 1 < pass; ++i)
        biggestStep = std::max(biggestStep, std::fabs(a[i + 1] - a[i]));
    EXPECT_LE(std::fabs(a[pass] - a[pass - 1]), biggestStep);
}

TEST(ScorePlayerTest, AReaderThatDoesNotLoopStopsAtTheEndAndTheLimiterNeverClips) {
    LoadContext ctx("loud");
    Json json = Json::parse(kTune);
    // Four times the tune's own gain drives the mix well into the limiter, so the bound below
    // tests the limiter and not just a quiet tune.
    json["score"]["gain"] = 4;
    auto score = Score::FromJson(json, ctx);
    ASSERT_TRUE(score);
    ScoreStream stream(std::make_shared<Score>(*score));
    auto reader = stream.Open(0);
    // Three passes are asked for but one must come back: the flag given to the reader decides,
    // although the score itself is marked as looping.
    std::vector<float> all = ReadAll(*reader, 3 * static_cast<size_t>(stream.FrameCount()), false, 4096);
    EXPECT_EQ(all.size(), static_cast<size_t>(stream.FrameCount()));
    for (float s : all)
        ASSERT_LT(std::fabs(s), 0.96f);
}

TEST(ScorePlayerTest, NotesPlayInTune) {
    LoadContext ctx("tone");
    // At 60 bpm with one step a beat, a step is one second or 22050 frames. A4 is held over frames
    // 0 to 44100 and E6 from there to 88200.
    auto score = Score::FromJson(Json::parse(R"({"score": {"sampleRate": 22050, "tempo": 60, "beatsPerBar": 1,
        "stepsPerBeat": 1, "instruments": {"i": {"type": "Sine", "attack": 0.01, "sustain": 1, "gate": 1}},
        "patterns": {"p": "A4 - E6 -"}, "sections": {"s": {"bars": 4, "play": {"i": "p"}}}, "form": ["s"]}})"),
                                 ctx);
    ASSERT_TRUE(score);
    auto clip = ScoreStream::RenderClip(*score, "tone");
    const auto& s = clip->Samples();
    // Counts rising zero crossings between two frames and divides by the time they span. Over
    // 35000 frames, about 1.6 s, one crossing is worth about 0.63 Hz, so the tolerance of 1 Hz
    // allows for one miscounted at the edge.
    auto frequency = [&](size_t from, size_t to) {
        int crossings = 0;
        for (size_t i = from + 1; i < to; ++i)
            crossings += s[i - 1] < 0 && s[i] >= 0;
        return crossings / (static_cast<double>(to - from) / 22050);
    };
    // Both windows lie well inside their note, clear of the attack and of the change at frame
    // 44100.
    EXPECT_NEAR(frequency(5000, 40000), 440.0, 1.0);
    EXPECT_NEAR(frequency(50000, 85000), 1318.5, 2.0);
}

TEST(AudioStreamFeedTest, ChunksJoinUpExactlyAndTheFeedEndsWithTheStream) {
    LoadContext ctx("tune");
    Json json = Json::parse(kTune);
    // The tune is marked as looping, so this is switched off to give the stream an end that the
    // feed can reach.
    json["score"]["loop"] = false;
    auto score = Score::FromJson(json, ctx);
    ASSERT_TRUE(score);
    auto clip =
        std::make_shared<AudioClip>("tune", std::make_shared<ScoreStream>(std::make_shared<Score>(*score)));
    ASSERT_TRUE(clip->IsStreamed());
    auto reader = clip->Stream()->Open(0);
    // This separate reader gives the expected samples; it has its own position, so reading it
    // doesn't advance the feed.
    std::vector<float> whole = ReadAll(*reader, static_cast<size_t>(clip->FrameCount()), false, 1 << 20);

    AudioStreamFeed feed(*clip, 0.0, false);
    std::vector<int16_t> fed;
    int chunks = 0;
    while (!feed.Ended()) {
        const auto& chunk = feed.Next();
        EXPECT_LE(chunk.size(), AudioStreamFeed::kChunkFrames);
        fed.insert(fed.end(), chunk.begin(), chunk.end());
        // The limit turns a feed that never ends into a failed test where it would otherwise hang.
        ASSERT_LT(++chunks, 1000);
    }
    // Equal lengths show that no frame is lost or doubled between chunks and that the last chunk
    // isn't padded.
    ASSERT_EQ(fed.size(), whole.size());
    // Every 101st sample is compared, which is quick and still lands at shifting places within the
    // chunks. The feed is expected to round to the nearest 16-bit value: 0.5 becomes 16383.5 and
    // then 16384.
    for (size_t i = 0; i < fed.size(); i += 101)
        ASSERT_EQ(fed[i], static_cast<int16_t>(std::lround(whole[i] * 32767.0f))) << i;
    // Asking once more after the end is allowed and gives an empty chunk.
    EXPECT_TRUE(feed.Next().empty());

    // A looping feed never ends.
    AudioStreamFeed looping(*clip, 0.5, true);
    // This takes three times as many chunks as the whole stream needed, so it passes the end more
    // than once. Each chunk must be full, which means that the one across the join is filled up
    // from the start again.
    for (int i = 0; i < 3 * chunks; ++i)
        ASSERT_EQ(looping.Next().size(), AudioStreamFeed::kChunkFrames);
    EXPECT_FALSE(looping.Ended());
}

TEST(AudioStreamFeedTest, AVoiceAboutToRunDryIsFedWhateverTheBudget) {
    // The first argument is what the voice still has queued and the second the time already spent.
    // Below the low-water mark the voice is fed even far over budget; from the mark upward only
    // while budget is left, and a time equal to the budget counts as used up; a full queue is
    // refused even when no time has been spent.
    EXPECT_TRUE(AudioStreamFeed::ShouldFeed(0, 100.0));
    EXPECT_TRUE(AudioStreamFeed::ShouldFeed(AudioStreamFeed::kLowWater - 1, 100.0));
    EXPECT_FALSE(AudioStreamFeed::ShouldFeed(AudioStreamFeed::kLowWater, AudioStreamFeed::kBudgetMs));
    EXPECT_TRUE(AudioStreamFeed::ShouldFeed(AudioStreamFeed::kLowWater, 0.0));
    EXPECT_FALSE(AudioStreamFeed::ShouldFeed(AudioStreamFeed::kQueueLength, 0.0));
}

TEST(ScoreClipTest, ALoopingScoreLoadsAsAStreamAndAShortOneAsAClip) {
    Testing::TempDir dir;
    Resources::SetContentRoot(dir.Path());
    dir.Write("Audio/Tune.json", kTune);
    // The same tune with only its loop flag changed, so that flag alone accounts for one clip
    // being streamed and the other rendered into memory.
    Json jingle = Json::parse(kTune);
    jingle["score"]["loop"] = false;
    dir.Write("Audio/Jingle.json", jingle.dump());
    LogCapture log;
    auto tune = Resources::Load<AudioClip>("Audio/Tune");
    auto short_ = Resources::Load<AudioClip>("Audio/Jingle");
    ASSERT_TRUE(tune && short_);
    EXPECT_TRUE(tune->IsStreamed());
    EXPECT_TRUE(tune->Samples().empty()) << "nothing of the track sits in memory";
    // The form is one bar of 4 beats at 150 bpm, 4 x 0.4 = 1.6 s. The one that doesn't loop adds
    // its tail and comes to 2.6 s.
    EXPECT_NEAR(tune->Length(), 4 * 60.0 / 150, 0.001);
    EXPECT_FALSE(short_->IsStreamed());
    EXPECT_EQ(short_->FrameCount(), static_cast<int64_t>(short_->Samples().size()));
    EXPECT_NEAR(short_->Length(), 4 * 60.0 / 150 + 1.0, 0.001) << "with its 1 s tail";
    EXPECT_EQ(log.Count(Log::Level::Error), 0);
    // No fixture tidies up after this test, so the cache is emptied here; the two clips would
    // otherwise stay cached under their paths after the directory object is gone.
    Resources::ClearCache();
}
