// Audio clips: Ogg Vorbis decoding, synthesised clips, and bad clip content reported once.
#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace Engine;

namespace {

// Clips are judged here by measuring their samples: zero crossings give the pitch and the largest
// sample the loudness, so no test needs an exact waveform. Clips arrive through Resources::Load,
// from Ogg files or JSON descriptions under the content root, or straight from Synth::Render. The
// fixture points the root at an empty temporary directory that tests fill before loading, while
// the decoding test moves it to the data folder beside this source file, which therefore has to
// exist at run time. Error lines are counted with a LogCapture made before the load it watches.
std::string DataDir() {
    return (std::filesystem::path(__FILE__).parent_path() / "data").string();
}

// Binary mode keeps line-ending translation from altering the bytes. A file that can't be opened
// gives an empty string, so callers check the size.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Rising zero crossings per second of one channel: the frequency of a pure tone.
double MeasuredFrequency(const AudioClip& clip, int channel = 0) {
    const auto& s = clip.Samples();
    int crossings = 0;
    int64_t frames = clip.FrameCount();
    // Skip the edges, where codecs and envelopes fade.
    int64_t from = frames / 10, to = frames - frames / 10;
    // Samples of the channels are interleaved, so frame f of a channel sits at f * Channels() +
    // channel. The loop starts one past the edge because each step looks back one frame.
    for (int64_t f = from + 1; f < to; ++f)
        crossings += s[(f - 1) * clip.Channels() + channel] < 0 && s[f * clip.Channels() + channel] >= 0;
    // One rising crossing is one cycle. A 440 Hz tone of 0.25 s leaves 0.2 s after trimming, about
    // 88 crossings, so a single crossing more or less moves the result by 5 Hz; the tolerances in
    // the tests allow for this.
    return crossings / (static_cast<double>(to - from) / clip.SampleRate());
}

// Samples are widened to int before the sign is dropped, since -32768 has no positive counterpart
// in 16 bits. An empty clip has a peak of 0.
int Peak(const AudioClip& clip) {
    int peak = 0;
    for (int16_t v : clip.Samples())
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

class ClipTest : public Testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Resources::SetContentRoot(dir.Path());
    }
    Testing::TempDir dir;
};

} // namespace

TEST_F(ClipTest, DecodesOggVorbisThroughTheResourceLoader) {
    Resources::SetContentRoot(DataDir());
    LogCapture log;
    auto tone = Resources::Load<AudioClip>("Tone");
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tone->Channels(), 1);
    EXPECT_EQ(tone->SampleRate(), 22050);
    EXPECT_NEAR(tone->Length(), 0.25, 0.01);
    EXPECT_NEAR(MeasuredFrequency(*tone), 440, 10);
    // Half of full scale is about 16383, and the margin of about 2621 leaves room for what a lossy
    // codec does to the peak.
    EXPECT_NEAR(Peak(*tone), 0.5 * 32767, 0.08 * 32767);
    EXPECT_EQ(Resources::Load<AudioClip>("Tone"), tone) << "loaded once, then cached";

    auto stereo = Resources::Load<AudioClip>("Stereo");
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->Channels(), 2);
    // The two channels carry different tones, so swapped, mixed or wrongly interleaved channels
    // would fail one of these checks.
    EXPECT_NEAR(MeasuredFrequency(*stereo, 0), 440, 20);
    EXPECT_NEAR(MeasuredFrequency(*stereo, 1), 880, 20);
    EXPECT_EQ(log.Count(Log::Level::Error), 0);
}

TEST_F(ClipTest, DamagedOrMissingClipsAreReportedOnce) {
    const std::string ogg = ReadBytes(DataDir() + "/Tone.ogg");
    // The size check makes sure the 200-byte cut below really truncates the file and that the loop
    // over 64 bytes stays in range.
    ASSERT_GT(ogg.size(), 1000u);
    // Inverting the first 64 bytes destroys the mark that opens an Ogg page, while the file keeps
    // its length and the rest of its data.
    std::string flipped = ogg;
    for (size_t i = 0; i < 64; ++i)
        flipped[i] = static_cast<char>(~flipped[i]);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"Empty", ""},
        {"Text", "this is not audio"},
        {"HeaderOnly", ogg.substr(0, 200)},
        {"Scrambled", flipped},
    };
    for (const Case& c : cases) {
        dir.Write(std::string(c.name) + ".ogg", c.bytes);
        LogCapture log;
        EXPECT_EQ(Resources::Load<AudioClip>(c.name), nullptr) << c.name;
        // Exactly one line means that the loader and the decoder don't both report the same
        // failure.
        EXPECT_EQ(log.Count(Log::Level::Error), 1) << c.name;
        EXPECT_TRUE(log.Contains(std::string(c.name) + ".ogg")) << c.name;
    }
    LogCapture log;
    EXPECT_EQ(Resources::Load<AudioClip>("Audio/Nothing"), nullptr);
    EXPECT_EQ(log.Count(Log::Level::Error, "Audio/Nothing"), 1);
}

TEST_F(ClipTest, ASynthDescriptionInContentRendersAClip) {
    // With no decay and a sustain of 1 the tone stays at its full volume between the short fades,
    // so the peak can be compared with 0.8 of full scale and the crossings are even.
    dir.Write("Audio/Beep.json", R"({"synth": {"sampleRate": 16000, "voices": [
        {"wave": "Sine", "startFrequency": 1000, "endFrequency": 1000, "duration": 0.5, "volume": 0.8,
         "attack": 0.01, "decay": 0, "sustain": 1, "release": 0.01}]}})");
    dir.Write("Audio/Coin.json", R"({"preset": "Coin"})");
    LogCapture log;
    auto beep = Resources::Load<AudioClip>("Audio/Beep");
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->SampleRate(), 16000);
    EXPECT_NEAR(beep->Length(), 0.5, 0.001);
    EXPECT_NEAR(MeasuredFrequency(*beep), 1000, 5);
    EXPECT_NEAR(Peak(*beep), 0.8 * 32767, 0.02 * 32767);
    ASSERT_NE(Resources::Load<AudioClip>("Audio/Coin"), nullptr);
    EXPECT_EQ(log.Count(Log::Level::Error), 0);
}

TEST_F(ClipTest, BadSynthDescriptionsAreReportedWithTheirField) {
    // Three fields of this voice are out of range, volume, duration and startFrequency, which
    // accounts for the three errors expected below.
    dir.Write("Audio/Loud.json", R"({"synth": {"voices": [{"wave": "Sine", "volume": 7, "duration": -1,
        "startFrequency": 99999}]}})");
    dir.Write("Audio/Odd.json", R"({"synth": {"voices": [{"wave": "Kazoo"}]}})");
    dir.Write("Audio/Silent.json", R"({"synth": {"voices": []}})");
    dir.Write("Audio/Unknown.json", R"({"preset": "Trumpet"})");
    dir.Write("Audio/Shape.json", R"([1, 2, 3])");

    LogCapture log;
    // Out-of-range values are clamped, one line each, and the clip still renders.
    auto loud = Resources::Load<AudioClip>("Audio/Loud");
    ASSERT_NE(loud, nullptr);
    EXPECT_EQ(log.Count(Log::Level::Error), 3);
    EXPECT_EQ(log.Count(Log::Level::Error, "voices[0].volume"), 1);
    EXPECT_EQ(log.Count(Log::Level::Error, "content/Audio/Loud"), 3);
    // Peak would return 32768 for a sample of -32768, so this also rules out that lowest value.
    EXPECT_LE(Peak(*loud), 32767);

    log.Clear();
    EXPECT_NE(Resources::Load<AudioClip>("Audio/Odd"), nullptr) << "an unknown wave keeps the default";
    EXPECT_EQ(log.Count(Log::Level::Error, "Kazoo"), 1);
    // Unlike a bad field, these leave nothing to render: no voices, a preset that doesn't exist,
    // and an array where an object is needed. Each gives no clip and a single error.
    for (const char* path : {"Audio/Silent", "Audio/Unknown", "Audio/Shape"}) {
        log.Clear();
        EXPECT_EQ(Resources::Load<AudioClip>(path), nullptr) << path;
        EXPECT_EQ(log.Count(Log::Level::Error), 1) << path;
    }
}

TEST(Synth, PresetsRenderAudibleBoundedDeterministicClips) {
    for (const std::string& name : Synth::PresetNames()) {
        auto sound = Synth::Preset(name);
        ASSERT_TRUE(sound.has_value()) << name;
        // The same sound is rendered twice: equal samples show that the result doesn't depend on
        // hidden state, while differing Ids show that an Id belongs to the clip object and not to
        // its content.
        auto a = Synth::Render(*sound, name);
        auto b = Synth::Render(*sound, name);
        EXPECT_EQ(a->Samples(), b->Samples()) << name;
        EXPECT_NE(a->Id(), b->Id());
        EXPECT_GT(a->Length(), 0.02f) << name;
        EXPECT_LT(a->Length(), 1.0f) << name;
        EXPECT_GT(Peak(*a), 3000) << name << " is too quiet";
        // Every sound ends in silence rather than a click.
        EXPECT_LT(std::abs(a->Samples().back()), 200) << name;
    }
    EXPECT_FALSE(Synth::Preset("Trumpet").has_value());
}

TEST(Synth, VoicesFollowTheirFrequencySweepAndTimeSpan) {
    SynthSound sound;
    sound.sampleRate = 22050;
    SynthVoice late;
    late.wave = SynthVoice::Wave::Square;
    late.startFrequency = late.endFrequency = 500;
    late.start = 0.5f;
    late.duration = 0.25f;
    sound.voices = {late};
    auto clip = Synth::Render(sound, "late");
    // The clip must reach to the end of the voice, 0.5 s of delay plus 0.25 s of sound.
    EXPECT_NEAR(clip->Length(), 0.75, 0.001);
    // Silent before the voice starts.
    for (int64_t f = 0; f < clip->SampleRate() / 2; ++f)
        ASSERT_EQ(clip->Samples()[f], 0) << f;

    SynthVoice sweep;
    sweep.startFrequency = 200;
    sweep.endFrequency = 800;
    sweep.duration = 1;
    sound.voices = {sweep};
    auto rising = Synth::Render(sound, "rising");
    // The one-second clip has 22050 frames, so it is cut at 11025. An exponential sweep passes 400
    // Hz there, the geometric mean of 200 and 800; a linear one would average 350 and then 650 Hz,
    // outside both tolerances.
    auto firstHalf = AudioClip::FromSamples("a", rising->SampleRate(), 1,
                                            {rising->Samples().begin(), rising->Samples().begin() + 11025});
    auto secondHalf = AudioClip::FromSamples("b", rising->SampleRate(), 1,
                                             {rising->Samples().begin() + 11025, rising->Samples().end()});
    // An exponential sweep from 200 to 800 Hz averages about 290 Hz, then about 580 Hz.
    EXPECT_NEAR(MeasuredFrequency(*firstHalf), 290, 25);
    EXPECT_NEAR(MeasuredFrequency(*secondHalf), 580, 40);

    // Noise depends on the seed only.
    SynthVoice noise;
    noise.wave = SynthVoice::Wave::Noise;
    noise.startFrequency = noise.endFrequency = 4000;
    sound.voices = {noise};
    auto n1 = Synth::Render(sound, "n");
    // The name and the voice stay as they were, so only the seed can make the two renders differ.
    sound.seed = 2;
    auto n2 = Synth::Render(sound, "n");
    EXPECT_NE(n1->Samples(), n2->Samples());
}
