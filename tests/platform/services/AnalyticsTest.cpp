// Analytics: events sent before initialisation are kept and delivered in order; the desktop
// client appends one JSON line per event.
#include "platform/services/Analytics.h"
#include "platform/core/DeviceClock.h"
#include "platform/core/Reflection.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

#include <filesystem>
#include <fstream>

using namespace Engine;
using Status = AnalyticsClient::ProgressionStatus;
using Kind = AnalyticsClient::Event::Kind;

// Drives a recording client and a JSON-lines client under a device clock pinned with SetNow, so
// that expected event times are exact. Events sent before Initialize wait in Pending with the time
// they were sent; Initialize moves them to Delivered in order, and later ones go straight there.
// The file client is checked by reading back what its log holds, across two runs and across a
// rotation. The clock is shared state, so a test that pins it ends with UseSystemClock.
TEST(Analytics, EventsBeforeInitializeAreDeliveredInOrderThenStraightThrough) {
    DeviceClock::SetNow(DateTime::FromCivil(2026, 12, 23, 5, 37, 0));
    RecordingAnalyticsClient client;
    client.ProgressionEvent(Status::Start, "7");
    // Half a minute separates the first event from the others, so d[0] must carry 05:37:00 and
    // d[1] 05:37:30. Stamping at delivery would give both the later time.
    DeviceClock::Advance(30);
    client.DesignEvent("DailyLoginRewardClaimedDay3");
    client.ProgressionEvent(Status::Complete, "7");
    client.DesignEvent("GoldMultiplierRewardedClaimed", 2.5f);
    EXPECT_TRUE(client.Delivered().empty());
    ASSERT_EQ(client.Pending().size(), 4u);

    client.Initialize();
    client.Initialize(); // a second call changes nothing
    EXPECT_EQ(client.InitializeCount(), 1);
    EXPECT_TRUE(client.Pending().empty());
    client.ProgressionEvent(Status::Fail, "8");

    const auto& d = client.Delivered();
    // Four queued events plus the one sent after Initialize. The check is fatal because the lines
    // below index up to d[4].
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[0].kind, Kind::Progression);
    EXPECT_EQ(d[0].status, Status::Start);
    EXPECT_EQ(d[0].name, "7");
    EXPECT_EQ(d[0].time, DateTime::FromCivil(2026, 12, 23, 5, 37, 0)) << "queued events keep their own time";
    EXPECT_EQ(d[1].kind, Kind::Design);
    EXPECT_EQ(d[1].name, "DailyLoginRewardClaimedDay3");
    EXPECT_FALSE(d[1].value.has_value());
    EXPECT_EQ(d[1].time, DateTime::FromCivil(2026, 12, 23, 5, 37, 30));
    EXPECT_EQ(d[2].status, Status::Complete);
    EXPECT_EQ(d[3].value, 2.5f);
    EXPECT_EQ(d[4].status, Status::Fail);
    EXPECT_EQ(d[4].name, "8");
    // Pins the numeric values, so reordering the enumerators fails here even though the names
    // still compile.
    EXPECT_EQ(static_cast<int>(Status::Start), 1);
    EXPECT_EQ(static_cast<int>(Status::Complete), 2);
    EXPECT_EQ(static_cast<int>(Status::Fail), 3);
    DeviceClock::UseSystemClock();
}

TEST(Analytics, DesktopClientAppendsOneJsonLinePerEvent) {
    Testing::TempDir dir;
    DeviceClock::SetNow(DateTime::FromCivil(2026, 12, 23, 5, 37, 0));
    {
        // The scope ends this client's life before the second one opens the same path, which makes
        // the two behave like separate runs.
        JsonLinesAnalyticsClient client(dir.File("analytics.jsonl"));
        client.ProgressionEvent(Status::Start, "1");
        client.Initialize();
        client.DesignEvent("HighStarRated");
    }
    {
        // A second run appends to the same log.
        JsonLinesAnalyticsClient client(dir.File("analytics.jsonl"));
        client.Initialize();
        client.DesignEvent("FailRewarded", 1.0f);
    }
    std::ifstream in(dir.File("analytics.jsonl"));
    std::vector<Json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(Json::parse(line));
    // Two events from the first run, including the one sent before Initialize, and one from the
    // second.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], Json::parse(R"({"time": "2026-12-23 05:37:00", "type": "progression",
                                        "status": "Start", "progression": "1"})"));
    EXPECT_EQ(lines[1],
              Json::parse(R"({"time": "2026-12-23 05:37:00", "type": "design", "name": "HighStarRated"})"));
    EXPECT_EQ(lines[2]["value"], 1.0);
    DeviceClock::UseSystemClock();
}

// The log is rotated at its size bound: the full one becomes "<file>.1" (one old file is kept)
// and every event lands whole in one of the two.
TEST(Analytics, TheLogIsRotatedAtItsSizeBoundKeepingOneOldFile) {
    Testing::TempDir dir;
    const std::string path = dir.File("analytics.jsonl");
    // Forty events are far more than two files of 400 bytes can hold, so the log rotates
    // repeatedly and the earliest events are dropped.
    JsonLinesAnalyticsClient client(path, 400);
    client.Initialize();
    for (int i = 0; i < 40; ++i)
        client.DesignEvent("Event" + std::to_string(i));
    auto lines = [](const std::string& file) {
        std::ifstream in(file);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(Json::parse(line)["name"].get<std::string>());
        return out;
    };
    // Read while the client is still alive, so the events must reach the file without waiting for
    // its destructor.
    std::vector<std::string> current = lines(path), old = lines(path + ".1");
    EXPECT_LE(std::filesystem::file_size(path), 400u);
    EXPECT_LE(std::filesystem::file_size(path + ".1"), 400u);
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
    ASSERT_FALSE(old.empty());
    EXPECT_EQ(current.back(), "Event39");
    // The two files hold the latest events, in order, with none missing between them.
    old.insert(old.end(), current.begin(), current.end());
    // Names are counted back from the last event. With 12 lines in both files together, index 1
    // must be 40 - 12 + 1 = Event29 and index 11 Event39.
    for (size_t i = 1; i < old.size(); ++i)
        EXPECT_EQ(old[i], "Event" + std::to_string(40 - old.size() + i));
}
