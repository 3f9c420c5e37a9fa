// kill_durability: plays the headless game on one data folder and kills it with SIGKILL at random
// moments, over and over. After every kill both stores must load without an error line (no
// corruption, nothing set aside) and the saved level must never have gone down. Each round's
// game carries on from what the last one left, so the level climbs as the rounds go by.
//
//   kill_durability --game build/release/tumbler [--rounds 100] [--max-delay-ms 250] [--seed 1]
//
// Prints one summary line (rounds, kills that cut a write short, the level reached, the median
// delay before a kill) and exits 0 when every round passed; tools/kill-durability.sh runs it.
#include "platform/core/Log.h"
#include "platform/services/FilePreferenceStore.h"
#include "platform/services/FileSaveFileStore.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string game;
    int rounds = 100;
    int maxDelayMs = 250;
    unsigned seed = 1;
    std::string dataDir;
};

int Usage() {
    std::fprintf(stderr, "usage: kill_durability --game PATH [--rounds N] [--max-delay-ms M] [--seed S] "
                         "[--data-dir DIR]\n");
    return 2;
}

pid_t StartGame(const Options& options) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(options.game.c_str(), options.game.c_str(), "--headless", "--autoplay", "1000000", "--data-dir",
            options.dataDir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return Usage();
        std::string value = argv[++i];
        if (arg == "--game")
            options.game = value;
        else if (arg == "--rounds")
            options.rounds = std::atoi(value.c_str());
        else if (arg == "--max-delay-ms")
            options.maxDelayMs = std::atoi(value.c_str());
        else if (arg == "--seed")
            options.seed = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        else if (arg == "--data-dir")
            options.dataDir = value;
        else
            return Usage();
    }
    if (options.game.empty() || options.rounds < 1 || options.maxDelayMs < 1) return Usage();
    bool ownFolder = options.dataDir.empty();
    if (ownFolder) {
        char pattern[] = "/tmp/kill-durability-XXXXXX";
        if (!::mkdtemp(pattern)) return 1;
        options.dataDir = pattern;
    }

    std::mt19937 random(options.seed);
    std::vector<int> delays;
    int32_t lastLevel = 1;
    int cutWrites = 0, failures = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int round = 1; round <= options.rounds; ++round) {
        pid_t game = StartGame(options);
        if (game < 0) return 1;
        int delayUs = static_cast<int>(random() % (static_cast<unsigned>(options.maxDelayMs) * 1000u));
        delays.push_back(delayUs);
        ::usleep(static_cast<useconds_t>(delayUs));
        ::kill(game, SIGKILL);
        int status = 0;
        ::waitpid(game, &status, 0);
        if (!WIFSIGNALED(status)) {
            std::fprintf(stderr, "round %d: the game ended by itself (status %d) before the kill\n", round,
                         status);
            ++failures;
            continue;
        }
        const std::string prefsPath = options.dataDir + "/" + Engine::FilePreferenceStore::kFileName;
        const std::string savePath = options.dataDir + "/" + Engine::FileSaveFileStore::kFileName;
        cutWrites += fs::exists(prefsPath + ".tmp") || fs::exists(savePath + ".tmp");

        // Read as a game that does not own the folder would: nothing is touched.
        Engine::LogCapture log(/*silence*/ true);
        Engine::FilePreferenceStore prefs(prefsPath, true);
        Engine::FileSaveFileStore save(savePath, true);
        int32_t level = prefs.GetInt("Level", 1);
        if (log.Count(Engine::Log::Level::Error) > 0) {
            std::fprintf(stderr, "round %d: %s\n", round, log.Lines().front().text.c_str());
            ++failures;
        }
        if (level < lastLevel) {
            std::fprintf(stderr, "round %d: the saved level went down from %d to %d\n", round, lastLevel,
                         level);
            ++failures;
        }
        lastLevel = std::max(lastLevel, level);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::nth_element(delays.begin(), delays.begin() + delays.size() / 2, delays.end());
    std::printf(
        "kill_durability: %d rounds in %.1f s, %d failed; %d kills cut a write short; level %d reached; "
        "median delay before a kill %.1f ms\n",
        options.rounds, seconds, failures, cutWrites, lastLevel, delays[delays.size() / 2] / 1000.0);
    if (ownFolder) fs::remove_all(options.dataDir);
    return failures == 0 ? 0 : 1;
}
