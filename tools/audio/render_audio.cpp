// render_audio: writes the game's sounds and music to WAV files, to listen to them and to check
// them with sox, and prints one JSON line per clip: its length, peak, loudness (RMS, dBFS), how
// many samples touch full scale, and how long a second of it takes to render.
//
//   render_audio --out DIR [--content DIR] [--passes N] [--seam] [PATH...]
//
// Without paths it renders every clip under "Audio/". Streamed clips (music) are rendered for N
// passes (default 1); --seam also writes <clip>.seam.wav, the last and the first 4 s of the loop
// as they follow each other in play, to listen to the loop's join.
#include "WavFile.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string out;
    std::string content = TUMBLER_CONTENT_DIR;
    int passes = 1;
    bool seam = false;
    std::vector<std::string> paths;
};

int Usage() {
    std::fprintf(stderr, "usage: render_audio --out DIR [--content DIR] [--passes N] [--seam] [PATH...]\n");
    return 2;
}

struct Levels {
    double peak = 0, rmsDb = -120;
    int fullScale = 0;
};

Levels Measure(const std::vector<float>& samples) {
    Levels l;
    double sum = 0;
    for (float s : samples) {
        double a = std::fabs(s);
        l.peak = std::max(l.peak, a);
        sum += a * a;
        l.fullScale += a >= 0.999;
    }
    if (!samples.empty() && sum > 0) l.rmsDb = 10 * std::log10(sum / static_cast<double>(samples.size()));
    return l;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            o.out = argv[++i];
        else if (a == "--content" && i + 1 < argc)
            o.content = argv[++i];
        else if (a == "--passes" && i + 1 < argc)
            o.passes = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seam")
            o.seam = true;
        else if (!a.empty() && a[0] != '-')
            o.paths.push_back(a);
        else
            return Usage();
    }
    if (o.out.empty()) return Usage();
    Engine::Resources::SetContentRoot(o.content);
    if (o.paths.empty()) o.paths = Engine::Resources::List("Audio");

    int failures = 0;
    for (const std::string& path : o.paths) {
        auto start = std::chrono::steady_clock::now();
        auto clip = Engine::Resources::Load<Engine::AudioClip>(path);
        if (!clip) {
            ++failures;
            continue;
        }
        std::vector<float> samples;
        if (clip->IsStreamed()) {
            auto reader = clip->Stream()->Open(0);
            samples.resize(static_cast<size_t>(clip->FrameCount() * o.passes));
            samples.resize(reader->Read(samples, true));
        } else {
            for (int16_t s : clip->Samples())
                samples.push_back(static_cast<float>(s) / 32767.0f);
        }
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const std::filesystem::path file = std::filesystem::path(o.out) / (path + ".wav");
        std::filesystem::create_directories(file.parent_path());
        if (!Tools::WriteWav(file.string(), clip->SampleRate(), clip->Channels(), samples)) {
            std::fprintf(stderr, "render_audio: cannot write %s\n", file.c_str());
            ++failures;
            continue;
        }
        if (o.seam && clip->IsStreamed()) {
            // The end of one pass and the start of the next, as they are heard in play.
            auto reader = clip->Stream()->Open(0);
            std::vector<float> two(static_cast<size_t>(clip->FrameCount() * 2));
            two.resize(reader->Read(two, true));
            const size_t edge = static_cast<size_t>(clip->FrameCount()),
                         span = static_cast<size_t>(4 * clip->SampleRate());
            std::vector<float> seam(two.begin() + static_cast<long>(edge - std::min(edge, span)),
                                    two.begin() + static_cast<long>(std::min(two.size(), edge + span)));
            std::filesystem::path seamFile = file;
            seamFile.replace_extension(".seam.wav");
            Tools::WriteWav(seamFile.string(), clip->SampleRate(), 1, seam);
        }
        const Levels l = Measure(samples);
        const double seconds = static_cast<double>(samples.size()) / clip->SampleRate() / clip->Channels();
        std::printf(
            "{\"clip\": \"%s\", \"seconds\": %.2f, \"streamed\": %s, \"peak\": %.3f, \"rmsDb\": %.1f, "
            "\"fullScale\": %d, \"renderMsPerSecond\": %.2f}\n",
            path.c_str(), seconds, clip->IsStreamed() ? "true" : "false", l.peak, l.rmsDb, l.fullScale,
            seconds > 0 ? ms / seconds : 0.0);
    }
    return failures == 0 ? 0 : 1;
}
