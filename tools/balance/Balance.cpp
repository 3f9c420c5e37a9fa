// tumbler-balance: the level designer's balancing report. The bot plays every level of the game
// headless at several skills (0: no touch at all, 0.5: a player who makes mistakes, 1: the bot's
// best line) over several seeds, and the report shows what each earns:
//   balance.csv          one row per run (level, skill, seed, gold, cups, cups lost by obstacle
//                        kind, seconds, the longest stretch in the middle lane)
//   balance-summary.csv  one row per level: the median gold of each skill and the design rules
//   balance.png          gold per level for the three skills (medians, every seed as a dot)
// and checks the rules the levels are designed to: from level 3 on the hands-off run earns at
// most 40 % of the best line, the middle skill lands in between and the best line never keeps to
// the middle lane for more than 4 seconds; the best line earns more on every level than on the
// one before, by a step of at most a third (a curve, not a wall); no level loses more than 60 %
// of its cups to obstacles on the best line; a level takes 25 to 40 seconds from the start to
// the payout; there is something to steer for at least every 3 seconds of running. With --check
// the exit code is 1 when a rule fails.
//
// Runs are independent processes' worth of work; --jobs N plays them in N forked workers.
#include "../common/Canvas.h"

#include "game/app/GameApp.h"
#include "game/bot/LevelRun.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelValidation.h"
#include "game/runner/PlayerController.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Statics.h"
#include "platform/core/Template.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Engine::Color;
using Engine::Rgb;
using Engine::Vec2;

// Column names for Row::lost, in index order; main writes them into the header of balance.csv, so
// they must keep the order in which Csv prints the counts.
constexpr const char* LostKinds[5] = {"lostDestroyer", "lostCutter", "lostGravity", "lostHand", "lostSell"};

struct Options {
    std::vector<int> levels; // empty: every level
    // These values are also the keys of LevelSummary::skills and are compared exactly; 0, 0.5 and
    // 1 have exact float forms.
    std::vector<float> skills{0, 0.5f, 1};
    int seeds = 10;
    int jobs = 1;
    std::string out = "build/balance";
    std::string content;
    bool check = false;
};

// One finished run. It travels from a worker to the parent as a line of text, so a new field also
// needs a place in Csv, in ParseCsv and in the header main writes.
struct Row {
    int level = 0, levelId = 0;
    float skill = 0;
    uint64_t seed = 0;
    // Only "success" counts as a win. The text must be non-empty, free of commas and at most 31
    // characters long to survive ParseCsv.
    std::string result;
    int gold = 0, cupsAtFinish = 0, cupsCollected = 0;
    int lost[5] = {};
    double seconds = 0, runSeconds = 0;
    double middleSeconds = 0; // the longest stretch in the middle lane before the finish

    int Lost() const { return lost[0] + lost[1] + lost[2] + lost[3] + lost[4]; }
};

// Serves both balance.csv and the worker pipes. Times are rounded to hundredths: 1000 frames are
// 16.666... s and are written as 16.67.
std::string Csv(const Row& r) {
    char line[256];
    std::snprintf(line, sizeof line, "%d,%d,%.2f,%llu,%s,%d,%d,%d,%d,%d,%d,%d,%d,%.2f,%.2f,%.2f", r.level,
                  r.levelId, r.skill, static_cast<unsigned long long>(r.seed), r.result.c_str(), r.gold,
                  r.cupsAtFinish, r.cupsCollected, r.lost[0], r.lost[1], r.lost[2], r.lost[3], r.lost[4],
                  r.seconds, r.runSeconds, r.middleSeconds);
    return line;
}

// True only when all 16 fields were converted; on false the row may be partly filled and has to be
// dropped. The result field needs at least one character, or the scan stops there.
bool ParseCsv(const std::string& line, Row& r) {
    char result[32] = {};
    unsigned long long seed = 0;
    int n = std::sscanf(line.c_str(), "%d,%d,%f,%llu,%31[^,],%d,%d,%d,%d,%d,%d,%d,%d,%lf,%lf,%lf", &r.level,
                        &r.levelId, &r.skill, &seed, result, &r.gold, &r.cupsAtFinish, &r.cupsCollected,
                        &r.lost[0], &r.lost[1], &r.lost[2], &r.lost[3], &r.lost[4], &r.seconds, &r.runSeconds,
                        &r.middleSeconds);
    // Read through a local because %llu needs an unsigned long long, which uint64_t need not be.
    r.seed = seed;
    r.result = result;
    return n == 16;
}

// Accepts single numbers and ranges, mixed: "1-3,8" gives 1, 2, 3, 8. Empty pieces are skipped and
// a range that runs backwards adds nothing. Text that is no number becomes 0, which main rejects
// as a level.
std::vector<int> ParseIntList(const std::string& text) {
    std::vector<int> out;
    std::stringstream in(text);
    std::string piece;
    while (std::getline(in, piece, ',')) {
        auto dash = piece.find('-');
        if (dash != std::string::npos) {
            int a = std::atoi(piece.substr(0, dash).c_str()), b = std::atoi(piece.substr(dash + 1).c_str());
            for (int i = a; i <= b; ++i)
                out.push_back(i);
        } else if (!piece.empty()) {
            out.push_back(std::atoi(piece.c_str()));
        }
    }
    return out;
}

void Usage() {
    std::printf("usage: tumbler-balance [--levels 1-20|3,8,15] [--skills 0,0.5,1] [--seeds N] [--jobs N]\n"
                "                       [--out DIR] [--content DIR] [--check]\n"
                "Plays each level with the bot at each skill over N seeds (default 10) and writes\n"
                "DIR/balance.csv, DIR/balance-summary.csv and DIR/balance.png (default DIR build/balance).\n"
                "--check: exit 1 when a design rule fails on the levels played.\n");
}

// Returns false for an unknown option, which main turns into exit code 2. A missing value and
// --help end the process right here, with 2 and 0.
bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Holds i by reference: taking the value also moves the loop past it, so it is not read as
        // an option next.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tumbler-balance: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--levels")
            o.levels = ParseIntList(value());
        else if (a == "--skills") {
            // The list given replaces the default skills instead of adding to them.
            o.skills.clear();
            std::stringstream in(value());
            std::string piece;
            while (std::getline(in, piece, ','))
                o.skills.push_back(std::strtof(piece.c_str(), nullptr));
        } else if (a == "--seeds")
            o.seeds = std::max(1, std::atoi(value().c_str()));
        else if (a == "--jobs")
            o.jobs = std::max(1, std::atoi(value().c_str()));
        else if (a == "--out")
            o.out = value();
        else if (a == "--content")
            o.content = value();
        else if (a == "--check")
            o.check = true;
        else if (a == "--help" || a == "-h") {
            Usage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "tumbler-balance: unknown option %s\n", a.c_str());
            Usage();
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- what the levels hold

struct LevelInfo {
    int32_t id = 0;
    double longestGapSeconds = 0; // of running without anything to steer for
};

// The ordered levels with the longest stretch of road between two things placed on it (from the
// runner's start to the first, between any two, from the last to the end of the stage roads).
std::vector<LevelInfo> ReadLevels() {
    // Stays empty when the template or one of its two components is missing; main reports that as
    // no levels found. The index in this list plus one is the level number used everywhere else.
    std::vector<LevelInfo> levels;
    Engine::Scene scene;
    auto system = Engine::Resources::LoadTemplate(Game::LevelSystemTemplate);
    if (!system || !system->Root()) return levels;
    scene.AddTemplateRoots(*system);
    auto* controller = scene.FindComponent<Game::LevelController>(true);
    auto* creator = scene.FindComponent<Game::RuntimeLevelCreator>(true);
    if (!controller || !creator) return levels;
    // Has to come before orderedLevelData is read below.
    controller->PrepareLists();
    // Used when the player template has no PlayerController to take the real values from.
    float speed = 4, startDistance = 3;
    if (controller->playerTemplate && controller->playerTemplate->Root())
        if (auto* runner = controller->playerTemplate->Root()->GetComponent<Game::PlayerController>())
            speed = runner->moveSpeed, startDistance = runner->startDistance;
    for (const auto& data : controller->orderedLevelData) {
        LevelInfo info;
        info.id = data->levelID;
        // The level is built only to measure its road and destroyed again before the next one, so
        // the scene never holds two of them.
        Game::LevelManager* level = creator->CreateLevel(*data);
        double road = 0;
        // The last spline is left out, as it lies behind the stage roads. Writing i + 1 < size()
        // also copes with an empty list, where size() - 1 would wrap around.
        for (size_t i = 0; i + 1 < level->splineList.size(); ++i)
            road += level->splineList[i]->Length();
        scene.DestroyImmediate(level->GetObject());
        std::vector<double> at;
        for (const Game::LevelItem& item : data->items)
            for (int k = 0; k < item.count; ++k)
                at.push_back(item.at + k * item.spacing);
        // The start and the end of the road join the items as marks, so the stretches before the
        // first and after the last item count too, and a level without items yields its whole
        // road.
        at.push_back(startDistance);
        at.push_back(road);
        std::sort(at.begin(), at.end());
        double gap = 0;
        // Marks before the start are ignored. With the start at 3, items at 1, 10 and 30 and a
        // road of 50, the sorted marks are 1, 3, 10, 30, 50 and the gaps 0, 7, 20, 20; at speed 4
        // the longest takes 5 s.
        for (size_t i = 1; i < at.size(); ++i)
            if (at[i] >= startDistance)
                gap = std::max(gap, at[i] - std::max(at[i - 1], static_cast<double>(startDistance)));
        info.longestGapSeconds = gap / speed;
        levels.push_back(info);
    }
    return levels;
}

// ---------------------------------------------------------------- playing

Row Play(int level, float skill, uint64_t seed) {
    Game::AutoplayLevelResult r = Game::PlayLevel({level, skill, seed});
    Row row;
    row.level = level;
    row.levelId = r.levelId;
    row.skill = skill;
    row.seed = seed;
    // An empty field would make ParseCsv fail and lose the row on its way through the pipe.
    row.result = r.result.empty() ? "none" : r.result;
    row.gold = r.gold;
    row.cupsAtFinish = r.cupsAtFinish;
    row.cupsCollected = r.cupsCollected;
    for (int k = 0; k < 5; ++k)
        row.lost[k] = r.cupsLost[static_cast<size_t>(k)];
    // Frames are turned into seconds at 60 per second: 1800 frames are 30 s.
    row.seconds = static_cast<double>(r.frames) / 60.0;
    row.runSeconds = static_cast<double>(r.runFrames) / 60.0;
    row.middleSeconds = static_cast<double>(r.longestMiddleFrames) / 60.0;
    return row;
}

// One run to play; level is the 1-based position in the catalogue, not the level's id.
struct Job {
    int level;
    float skill;
    uint64_t seed;
};

// Each worker plays every jobs-th job and writes its rows to a pipe.
std::vector<Row> PlayAll(const std::vector<Job>& jobs, int workers) {
    // Rows come back grouped by worker, not in job order, so the caller has to sort them.
    std::vector<Row> rows;
    // No more workers than jobs, so that none is forked with nothing to play. A single worker
    // needs no pipe and plays in this process.
    workers = std::clamp(workers, 1, static_cast<int>(jobs.size()));
    if (workers == 1) {
        for (const Job& j : jobs)
            rows.push_back(Play(j.level, j.skill, j.seed));
        return rows;
    }
    std::vector<std::pair<pid_t, FILE*>> children;
    for (int w = 0; w < workers; ++w) {
        int fds[2];
        if (pipe(fds) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        // fork copies the stdio buffers along with everything else; emptying them first keeps
        // pending text from existing in both processes.
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            std::exit(1);
        }
        if (pid == 0) {
            // The child only writes, so it gives up the reading end.
            close(fds[0]);
            FILE* out = fdopen(fds[1], "w");
            // Worker w plays jobs w, w + workers and so on: of 7 jobs and 3 workers, the first
            // plays 0, 3 and 6. Neighbouring jobs, which are mostly seeds of the same level and
            // skill, are thereby spread over the workers.
            for (size_t i = static_cast<size_t>(w); i < jobs.size(); i += static_cast<size_t>(workers)) {
                Row row = Play(jobs[i].level, jobs[i].skill, jobs[i].seed);
                std::fprintf(out, "%s\n", Csv(row).c_str());
                // Flushed row by row, so that the runs already finished reach the parent even if a
                // later one brings the worker down.
                std::fflush(out);
            }
            std::fclose(out);
            // Leaves without running the destructors and exit handlers of static objects, which
            // the child merely inherited from the parent.
            std::_Exit(0);
        }
        // The parent must drop its copy of the writing end: as long as one is open, fgets below
        // never sees the end of the stream. It also keeps later children from inheriting it.
        close(fds[1]);
        children.emplace_back(pid, fdopen(fds[0], "r"));
    }
    // The pipes are emptied one after another. A later worker whose pipe is full just waits until
    // its turn comes, so nothing locks up.
    for (auto& [pid, in] : children) {
        char line[512];
        while (std::fgets(line, sizeof line, in)) {
            Row row;
            // A line cut short by a dying worker does not parse and is left out.
            if (ParseCsv(line, row)) rows.push_back(row);
        }
        std::fclose(in);
        int status = 0;
        // Called after the pipe has reached its end, when the child has closed its output; this
        // collects the exit status and leaves no zombie behind.
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::fprintf(stderr, "tumbler-balance: a worker failed (status %d)\n", status);
    }
    return rows;
}

// ---------------------------------------------------------------- the report

template <class... Args>
std::string Format(const char* format, Args... args) {
    // Longer texts are cut at 159 characters. The arguments go straight to snprintf, so they must
    // be plain numbers or C strings that match the format.
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Takes a copy because it sorts. An even count averages the two middle values: 10, 1, 3, 2 sorts
// to 1, 2, 3, 10 and gives 2.5. No values give 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// One level at one skill over its seeds: medians, except for the gold extremes, the single golds
// kept for the chart's dots, and the count of runs not won.
struct SkillSummary {
    double gold = 0, goldMin = 0, goldMax = 0, seconds = 0, lostShare = 0, middleSeconds = 0;
    std::vector<double> golds;
    int failures = 0;
};

// What the checks, the table and the chart share about one level. main fills in the numbers, Check
// then adds to failed.
struct LevelSummary {
    int level = 0, levelId = 0;
    std::map<float, SkillSummary> skills;
    double longestGap = 0;
    std::vector<std::string> failed; // rules it breaks
};

// Each median is taken on its own, so gold and seconds here may stem from different seeds. Without
// rows every number stays 0.
SkillSummary Summarise(const std::vector<const Row*>& rows) {
    SkillSummary s;
    std::vector<double> seconds, shares, middle;
    for (const Row* r : rows) {
        s.golds.push_back(r->gold);
        seconds.push_back(r->seconds);
        middle.push_back(r->middleSeconds);
        // The divisor is one more than the cups collected, so a run that collected none divides by
        // 1: 6 lost with 11 collected give 6 / 12 = 0.5.
        shares.push_back(static_cast<double>(r->Lost()) / std::max(1, r->cupsCollected + 1));
        if (r->result != "success") ++s.failures;
    }
    s.gold = Median(s.golds);
    s.goldMin = s.golds.empty() ? 0 : *std::min_element(s.golds.begin(), s.golds.end());
    s.goldMax = s.golds.empty() ? 0 : *std::max_element(s.golds.begin(), s.golds.end());
    s.seconds = Median(seconds);
    s.lostShare = Median(shares);
    s.middleSeconds = Median(middle);
    return s;
}

// The hands-off line is the middle lane: from level 3 on the best line leaves it within this time.
constexpr double MaxMiddleSeconds = 4.0;

// Appends a text to failed for each broken rule. The levels must already hold their medians, and
// the list must not grow while this runs, because previousBest points into it.
void Check(std::vector<LevelSummary>& levels, const std::vector<float>& skills) {
    // The rules that compare skills need both ends of the scale; without skill 0 and skill 1 only
    // wins, duration and gaps are checked.
    bool hasAll =
        std::count(skills.begin(), skills.end(), 0.0f) && std::count(skills.begin(), skills.end(), 1.0f);
    const SkillSummary* previousBest = nullptr;
    int previousLevel = 0;
    for (LevelSummary& l : levels) {
        double shortest = 1e9, longest = 0;
        for (auto& [skill, s] : l.skills) {
            if (s.failures)
                l.failed.push_back(Format("%d run(s) at skill %.1f did not win", s.failures, skill));
            // Spans the medians of the skills played, so every skill is held to the 25 to 40
            // seconds, not just the best line.
            shortest = std::min(shortest, s.seconds), longest = std::max(longest, s.seconds);
        }
        if (shortest < 25 || longest > 40)
            l.failed.push_back(Format("takes %.1f to %.1f s", shortest, longest));
        if (l.longestGap > 3.0) l.failed.push_back(Format("nothing to steer for in %.1f s", l.longestGap));
        if (!hasAll) continue;
        const SkillSummary& off = l.skills[0.0f];
        const SkillSummary& best = l.skills[1.0f];
        if (l.level >= 3) {
            // Exactly 40 % still passes: with a best line of 200 gold, hands-off may earn 80 but
            // not 81.
            if (off.gold > 0.4 * best.gold) l.failed.push_back("hands-off earns over 40 % of the best line");
            if (best.middleSeconds > MaxMiddleSeconds)
                l.failed.push_back(
                    Format("the best line keeps to the middle lane for %.1f s", best.middleSeconds));
            if (l.skills.count(0.5f)) {
                const SkillSummary& mid = l.skills[0.5f];
                // Strict on both sides, so a middle skill that merely equals either end fails as
                // well.
                if (!(mid.gold > off.gold && mid.gold < best.gold))
                    l.failed.push_back("skill 0.5 is not in between");
            }
        }
        if (best.lostShare > 0.6) l.failed.push_back("the best line loses over 60 % of its cups");
        // Only direct neighbours are compared: with --levels 3,8 neither growth rule applies.
        // After a level worth 90 gold the best line may earn up to 120; 90 or less is no growth,
        // 121 is a wall.
        if (previousBest && previousLevel == l.level - 1) {
            if (best.gold <= previousBest->gold)
                l.failed.push_back("the best line earns no more than the level before");
            else if (best.gold > previousBest->gold * 4.0 / 3.0)
                l.failed.push_back("a wall: the best line earns over a third more than the level before");
        }
        previousBest = &best;
        previousLevel = l.level;
    }
}

// Writes one CSV line per level and, with print, the same figures as a table on stdout. Check must
// have run before, or the rules column stays empty.
void WriteSummary(const std::vector<LevelSummary>& levels, const std::vector<float>& skills,
                  const std::string& path, bool print) {
    std::ofstream csv(path);
    csv << "level,levelId";
    for (float s : skills)
        csv << ",gold" << s << ",goldMin" << s << ",goldMax" << s;
    csv << ",handsOffShare,bestLostShare,seconds,longestGapSeconds,bestMiddleSeconds,rulesFailed\n";
    if (print) {
        std::printf("%-6s %-4s", "level", "id");
        for (float s : skills)
            std::printf(" %13s", Format("gold@%g", s).c_str());
        std::printf(" %8s %8s %7s %6s %6s  %s\n", "off/best", "lost@1", "seconds", "gap s", "mid s", "rules");
    }
    for (const LevelSummary& l : levels) {
        csv << l.level << ',' << l.levelId;
        for (float s : skills) {
            auto it = l.skills.find(s);
            if (it == l.skills.end()) {
                // Three empty fields stand in for gold, goldMin and goldMax, so the columns after
                // them keep their places.
                csv << ",,,";
                continue;
            }
            csv << ',' << it->second.gold << ',' << it->second.goldMin << ',' << it->second.goldMax;
        }
        auto off = l.skills.find(0.0f), best = l.skills.find(1.0f);
        // Without both skills, or when the best line earned nothing, the share is 0 rather than a
        // division by zero.
        double share = off != l.skills.end() && best != l.skills.end() && best->second.gold > 0
                           ? off->second.gold / best->second.gold
                           : 0;
        double lost = best != l.skills.end() ? best->second.lostShare : 0;
        // When skill 1 was not played, the duration comes from the lowest skill, which is first in
        // the ordered map.
        double seconds = best != l.skills.end() ? best->second.seconds : l.skills.begin()->second.seconds;
        double middle = best != l.skills.end() ? best->second.middleSeconds : 0;
        std::string rules;
        for (const std::string& f : l.failed)
            rules += (rules.empty() ? "" : "; ") + f;
        // The rule texts are joined with "; " and quoted, so they remain one column.
        csv << ',' << share << ',' << lost << ',' << seconds << ',' << l.longestGap << ',' << middle << ",\""
            << rules << "\"\n";
        if (print) {
            std::printf("%-6d %-4d", l.level, l.levelId);
            for (float s : skills) {
                auto it = l.skills.find(s);
                char cell[32];
                std::snprintf(cell, sizeof cell, "%.0f (%.0f-%.0f)", it->second.gold, it->second.goldMin,
                              it->second.goldMax);
                std::printf(" %13s", cell);
            }
            std::printf(" %7.0f%% %7.0f%% %7.1f %6.1f %6.1f  %s\n", share * 100, lost * 100, seconds,
                        l.longestGap, middle, rules.empty() ? "ok" : rules.c_str());
        }
    }
}

// Gold per level for each skill: every seed as a faint dot, the median as a line.
void DrawChart(const std::vector<LevelSummary>& levels, const std::vector<float>& skills,
               const std::string& path) {
    const int W = 1400, H = 820;
    const float left = 110, right = W - 40, top = 110, bottom = H - 90;
    Tools::Canvas c(W, H, Rgb(0xFFFFFF));
    // Starting at 10 keeps the axis from having no height when no run earned gold; Y divides by
    // yMax.
    double most = 10;
    for (const LevelSummary& l : levels)
        for (auto& [skill, s] : l.skills)
            most = std::max(most, s.goldMax);
    // A round top for the gold axis.
    double tick = most > 400 ? 100 : most > 200 ? 50 : most > 80 ? 20 : 10;
    // Leaves 8 % of headroom and rounds up to a whole tick: 230 gold with ticks of 50 gives 248.4
    // and so a top of 250.
    double yMax = std::ceil(most * 1.08 / tick) * tick;
    // Needs at least one level; main makes sure of that. The first and last entries set the ends
    // of the axis.
    int first = levels.front().level, last = levels.back().level;
    // Keeps the points 20 pixels inside the plot: the first level lands at 130, the last at 1340.
    // A single level goes to the middle, as the scale would divide by zero.
    auto X = [&](double level) {
        return last == first
                   ? (left + right) / 2
                   : static_cast<float>(left + (level - first) / (last - first) * (right - left - 40) + 20);
    };
    // Pixel rows count downwards, so 0 gold is at the bottom (730) and yMax at the top (110).
    auto Y = [&](double gold) { return static_cast<float>(bottom - gold / yMax * (bottom - top)); };

    c.Text(left, 28, "Gold per level by the bot's skill", 40, Rgb(0x2B2540));
    // The small margin keeps rounding in g from dropping the topmost grid line.
    for (double g = 0; g <= yMax + 1e-6; g += tick) {
        c.Line({left, Y(g)}, {right, Y(g)}, 1, Rgb(0xE4E1EA));
        c.Text(left - 14, Y(g) - 12, std::to_string(static_cast<int>(g)), 22, Rgb(0x6A6478),
               Engine::Font::Align::Right);
    }
    for (const LevelSummary& l : levels)
        c.Text(X(l.level), bottom + 12, std::to_string(l.level), 22, Rgb(0x6A6478),
               Engine::Font::Align::Center);
    c.Text((left + right) / 2, H - 44, "level", 24, Rgb(0x6A6478), Engine::Font::Align::Center);
    c.Text(24, top - 44, "gold", 24, Rgb(0x6A6478));
    c.Line({left, top}, {left, bottom}, 2, Rgb(0x2B2540));
    c.Line({left, bottom}, {right, bottom}, 2, Rgb(0x2B2540));

    // All skills between 0 and 1 share one colour, so several of them can be told apart only by
    // their lines.
    auto colorOf = [](float skill) {
        if (skill <= 0.0f) return Rgb(0xE0474C);
        if (skill >= 1.0f) return Rgb(0x25A35A);
        return Rgb(0xF29A1F);
    };
    // The 40 % line the hands-off run must stay under.
    if (std::count(skills.begin(), skills.end(), 1.0f)) {
        Vec2 previous{0};
        bool have = false;
        for (const LevelSummary& l : levels) {
            auto it = l.skills.find(1.0f);
            // The rule starts at level 3, and so does its line.
            if (it == l.skills.end() || l.level < 3) continue;
            Vec2 p{X(l.level), Y(0.4 * it->second.gold)};
            if (have) c.DashedLine(previous, p, 2, 7, Rgb(0xE0474C, 0.6f));
            previous = p, have = true;
        }
    }
    for (float skill : skills) {
        Color color = colorOf(skill);
        Vec2 previous{0};
        // The first point of a skill has nothing to connect to.
        bool have = false;
        for (const LevelSummary& l : levels) {
            auto it = l.skills.find(skill);
            if (it == l.skills.end()) continue;
            for (double g : it->second.golds)
                c.FillCircle(X(l.level), Y(g), 4.5f, Color(color.r, color.g, color.b, 0.45f));
            Vec2 p{X(l.level), Y(it->second.gold)};
            if (have) c.Line(previous, p, 4, color);
            c.FillCircle(p.x, p.y, 7, color);
            previous = p, have = true;
        }
    }
    // Legend.
    float lx = left + 30, ly = top + 10;
    // Drawn after the curves, so the nearly opaque plate covers them. Its height grows by 36 per
    // skill, and the extra 40 make room for the dashed line's entry.
    c.FillRect(lx - 16, ly - 12, lx + 430, ly + 36.0f * static_cast<float>(skills.size()) + 40,
               Rgb(0xFFFFFF, 0.9f));
    for (float skill : skills) {
        Color color = colorOf(skill);
        c.Line({lx, ly + 14}, {lx + 40, ly + 14}, 4, color);
        c.FillCircle(lx + 20, ly + 14, 7, color);
        std::string name = skill <= 0.0f   ? "skill 0: hands off"
                           : skill >= 1.0f ? "skill 1: the bot's best line"
                                           : Format("skill %g: a player who makes mistakes", skill);
        c.Text(lx + 56, ly, name, 24, Rgb(0x2B2540));
        ly += 36;
    }
    c.DashedLine({lx, ly + 14}, {lx + 40, ly + 14}, 2, 7, Rgb(0xE0474C, 0.6f));
    c.Text(lx + 56, ly, "40 % of the best line", 24, Rgb(0x2B2540));
    c.SavePng(path);
}

} // namespace

// Reads the options, measures the levels, plays all runs, then summarises, checks and writes the
// report. Exit code 2 stands for bad arguments, 1 for missing levels, a failed pipe or fork, or,
// with --check, a broken rule.
int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
#ifdef TUMBLER_CONTENT_DIR
    Game::SetDefaultContentDir(TUMBLER_CONTENT_DIR);
#endif
    Engine::AppOptions app;
    app.contentDir = options.content;
    Game::LoadContentSettings(app);

    std::vector<LevelInfo> catalogue;
    {
        // The capture ends with its block, before main prints messages of its own.
        Engine::LogCapture quiet(true);
        catalogue = ReadLevels();
    }
    if (catalogue.empty()) {
        std::fprintf(stderr, "tumbler-balance: no levels found in the content\n");
        return 1;
    }
    if (options.levels.empty())
        for (size_t i = 0; i < catalogue.size(); ++i)
            options.levels.push_back(static_cast<int>(i) + 1);
    // Checked before anything is played; the lookups at level - 1 further down rely on it.
    for (int level : options.levels)
        if (level < 1 || level > static_cast<int>(catalogue.size())) {
            std::fprintf(stderr, "tumbler-balance: level %d is not one of the %zu ordered levels\n", level,
                         catalogue.size());
            return 2;
        }

    // Every combination is one job: 20 levels at 3 skills and 10 seeds make 600 runs.
    std::vector<Job> jobs;
    for (int level : options.levels)
        for (float skill : options.skills)
            for (int seed = 1; seed <= options.seeds; ++seed)
                jobs.push_back({level, skill, static_cast<uint64_t>(seed)});
    std::vector<Row> rows;
    {
        Engine::LogCapture quiet(true);
        rows = PlayAll(jobs, options.jobs);
    }
    // Restores the order by level, skill and seed that the workers mixed up, so the order of the
    // rows does not depend on --jobs.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.level, a.skill, a.seed) < std::tie(b.level, b.skill, b.seed);
    });

    // Comes before the first file is opened, since ofstream does not create directories.
    std::filesystem::create_directories(options.out);
    {
        std::ofstream csv(options.out + "/balance.csv");
        csv << "level,levelId,skill,seed,result,gold,cupsAtFinish,cupsCollected";
        for (const char* kind : LostKinds)
            csv << ',' << kind;
        csv << ",seconds,runSeconds,middleSeconds\n";
        for (const Row& r : rows)
            csv << Csv(r) << '\n';
    }
    std::vector<LevelSummary> levels;
    for (int level : options.levels) {
        LevelSummary l;
        l.level = level;
        l.levelId = catalogue[static_cast<size_t>(level - 1)].id;
        l.longestGap = catalogue[static_cast<size_t>(level - 1)].longestGapSeconds;
        for (float skill : options.skills) {
            // Points into rows, which must not change until Summarise is done.
            std::vector<const Row*> mine;
            for (const Row& r : rows)
                if (r.level == level && r.skill == skill) mine.push_back(&r);
            // Each requested skill gets an entry even if no row came back for it; the table in
            // WriteSummary looks skills up without testing for a missing one.
            l.skills[skill] = Summarise(mine);
        }
        levels.push_back(std::move(l));
    }
    // Goes before the summary, which prints the texts it collects.
    Check(levels, options.skills);
    WriteSummary(levels, options.skills, options.out + "/balance-summary.csv", true);
    DrawChart(levels, options.skills, options.out + "/balance.png");
    std::printf("wrote %s/balance.csv, balance-summary.csv, balance.png (%zu runs)\n", options.out.c_str(),
                rows.size());
    int failing = 0;
    for (const LevelSummary& l : levels)
        failing += l.failed.empty() ? 0 : 1;
    if (failing) std::printf("%d level%s break a design rule\n", failing, failing == 1 ? "" : "s");
    // Broken rules are always listed, but they affect the exit code only with --check.
    return options.check && failing ? 1 : 0;
}
