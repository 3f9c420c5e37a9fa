// Runtime level assembly: the stage table, stages laid end to end and turned, the finish, and
// bad stage lists that still give a level.
#include "LevelFixture.h"

#include "game/levels/LevelManager.h"
#include "game/levels/Stage.h"

using namespace Engine;
using Game::LevelManager;
using Game::RuntimeLevelCreator;
using Testing::ExpectNear;

namespace {

class RuntimeLevelCreatorTest : public Testing::LevelFixture {
protected:
    // The headings matter to the tests below: North runs along +z, Bend enters along +z and leaves
    // along +x, East runs along +x and West along -x. Ids "a" and "c" share one template, so an id
    // is not the same thing as a stage name, and "gone" names a template that is never written.
    void SetUp() override {
        LevelFixture::SetUp();
        WriteRoad("Stages/North", "North", {{0, 0, 0}, {0, 0, 5}, {0, 0, 10}});
        WriteRoad("Stages/Bend", "Bend", {{0, 0, 0}, {0, 0, 4}, {2, 0, 8}, {6, 0, 10}, {10, 0, 10}});
        WriteRoad("Stages/East", "East", {{0, 0, 0}, {6, 0, 0}});
        WriteRoad("Stages/West", "West", {{0, 0, 0}, {-6, 0, 0}});
        WriteStagesInfo(
            R"({"id": "a", "name": "North"}, {"id": "b", "name": "Bend"}, {"id": "c", "name": "North"},
                           {"id": "e", "name": "East"}, {"id": "w", "name": "West"}, {"id": "gone", "name": "Missing"})");
    }
    static std::vector<std::string> ChildNames(const SceneObject& o) {
        std::vector<std::string> names;
        for (auto& c : o.Children())
            names.push_back(c->Name());
        return names;
    }
};

// The simplest build fixes the basic layout: stages in list order, then the finish as the last
// child, placed where North's road ends at z = 10. The path list follows the same order, so its
// last entry is the finish's own path.
TEST_F(RuntimeLevelCreatorTest, OneStageSitsAtTheOriginWithTheFinishAtItsEnd) {
    auto& creator = MakeCreator();
    LogCapture log;
    LevelManager* level = creator.CreateLevel(*Definition(7, "a"));
    ASSERT_TRUE(level);
    EXPECT_EQ(log.Count(Log::Level::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    SceneObject& root = level->GetObject();
    EXPECT_EQ(root.Name(), "Level 7");
    EXPECT_EQ(root.Parent(), &creator.GetObject());
    ASSERT_EQ(ChildNames(root), (std::vector<std::string>{"North", "Finish"}));
    ExpectNear(root.Child(0).Position(), Vec3(0));
    ExpectNear(level->finishController->Position(), Vec3(0, 0, 10));
    ASSERT_EQ(level->splineList.size(), 2u);
    EXPECT_EQ(level->splineList[0].Get(), root.Child(0).GetComponent<SplinePath>());
    EXPECT_EQ(level->splineList[1].Get(), root.Child(1).GetComponent<SplinePath>());
}

// Spaces around a piece are ignored and the part from the underscore on is not looked up, so "b_2"
// finds stage "b". A suffix thus lets a list tell repeated stages apart.
TEST_F(RuntimeLevelCreatorTest, SuffixedAndSpacedPiecesNameTheirStagesAndRoadsJoin) {
    auto& creator = MakeCreator();
    LogCapture log;
    LevelManager* level = creator.CreateLevel(*Definition(3, "  a , b_2,   c  "));
    EXPECT_EQ(log.Count(Log::Level::Error), 0);
    SceneObject& root = level->GetObject();
    ASSERT_EQ(ChildNames(root), (std::vector<std::string>{"North", "Bend", "North", "Finish"}));
    // Each road starts where the previous one ends, heading the way it leaves off.
    for (size_t i = 1; i < level->splineList.size(); ++i) {
        // The last entry is the finish's path, so this checks its join as well as those between
        // stages.
        SplinePath& previous = *level->splineList[i - 1];
        SplinePath& next = *level->splineList[i];
        ExpectNear(next.EvaluatePosition(0.0), previous.EvaluatePosition(1.0));
        ExpectNear(next.EvaluateDirection(0.0), previous.EvaluateDirection(1.0));
    }
    // The bend leaves heading +x, so the last straight runs along +x from (10, 0, 20).
    ExpectNear(level->splineList[2]->EvaluatePosition(1.0), Vec3(20, 0, 20));
    // North ends at (0, 0, 10) and Bend adds (10, 0, 10), giving (10, 0, 20). The second North,
    // turned by 90 degrees, adds its 10 units along x.
    ExpectNear(level->finishController->Position(), Vec3(20, 0, 20));
    ExpectNear(level->finishController->Forward(), Vec3(1, 0, 0));
}

// The second stage's road starts at right angles to the first one's end (or straight on, or
// backwards): it is turned about its vertical axis to continue the track.
TEST_F(RuntimeLevelCreatorTest, TurnsTheNextStageOntoThePreviousHeading) {
    // The expected yaw turns the second road's starting direction onto the first one's final
    // direction. For "a, e" that is from +x to +z, -90 degrees or 270; for "b, a" it is from +z to
    // +x, 90 degrees; for "b, e" both are +x, so no turn is needed.
    struct Case {
        const char* stages;
        float turn; // yaw of the second stage, degrees in [0, 360)
    } cases[] = {{"a, e", 270}, {"a, w", 90}, {"a, a", 0}, {"b, e", 0}, {"b, a", 90}};
    auto& creator = MakeCreator();
    for (const Case& c : cases) {
        LogCapture log;
        LevelManager* level = creator.CreateLevel(*Definition(1, c.stages));
        SceneObject& second = level->GetObject().Child(1);
        // The difference is wrapped before it is compared, because yaws such as 359.99 and 0 are
        // almost the same heading though far apart as numbers.
        EXPECT_NEAR(WrapAngle(second.EulerAngles().y - c.turn), 0.0f, 0.01f) << c.stages;
        Vec3 end = level->splineList[0]->EvaluateDirection(1.0);
        ExpectNear(level->splineList[1]->EvaluateDirection(0.0), end);
        ExpectNear(level->finishController->Forward(), level->splineList[1]->EvaluateDirection(1.0));
        ExpectNear(level->finishController->Position(),
                   level->splineList[1]->GetPoint(level->splineList[1]->PointCount() - 1));
        EXPECT_EQ(log.Count(Log::Level::Error), 0);
        // All rows share one creator, so each level is removed at once and does not pile up
        // beneath it.
        scene->DestroyImmediate(level->GetObject());
    }
}

// Positive angles turn from +z towards +x, and swapping the arguments flips the sign. Exactly
// opposite directions give 180, not -180; a zero vector gives 0; and the vectors need not be unit
// length, as the 45 degree row shows.
TEST_F(RuntimeLevelCreatorTest, SignedAngleFollowsTheWorldUpAxis) {
    struct Case {
        Vec3 from, to;
        float degrees;
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}, 90}, {{0, 0, 1}, {-1, 0, 0}, -90}, {{1, 0, 0}, {0, 0, 1}, -90},
        {{0, 0, 1}, {0, 0, 1}, 0},  {{0, 0, 1}, {0, 0, -1}, 180}, {{0, 0, 0}, {1, 0, 0}, 0},
        {{0, 0, 2}, {3, 0, 3}, 45},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RuntimeLevelCreator::SignedAngle(c.from, c.to), c.degrees, 1e-3f);
}

// The level is a child of the creator's object, yet its first road must start at the world origin
// even with that object at (50, 0, 50). Otherwise the track would shift with wherever the creator
// stands.
TEST_F(RuntimeLevelCreatorTest, TheBuiltRootIsNamedAfterTheLevelIdAndTheCreatorPoseDoesNotMoveIt) {
    auto& creator = MakeCreator();
    creator.GetObject().SetLocalPosition({50, 0, 50});
    LevelManager* level = creator.CreateLevel(*Definition(42, "a"));
    EXPECT_EQ(level->GetObject().Name(), "Level 42");
    ExpectNear(level->splineList[0]->EvaluatePosition(0.0), Vec3(0));
    // Despite its name, this field refers to the level just built.
    EXPECT_EQ(creator.levelController.Get(), level);
}

// One faulty stage list and what must survive it. The expected children include the finish, and
// since each child carries one road, their number is also the expected length of the path list.
struct BadList {
    const char* name;
    const char* stageIDs;
    std::vector<std::string> children;
    const char* error; // the one error line contains this
};
// GoogleTest finds this overload through the namespace of BadList and uses it in its messages;
// without it a parameter would be printed as raw bytes.
void PrintTo(const BadList& c, std::ostream* os) {
    *os << c.name;
}

// Inherits the other fixture's SetUp, so the faulty lists run against the same stages and stage
// table.
class BadStageListTest : public RuntimeLevelCreatorTest, public ::testing::WithParamInterface<BadList> {};

TEST_P(BadStageListTest, ReportsOneErrorSkipsThePieceAndStillBuilds) {
    const BadList& c = GetParam();
    auto& creator = MakeCreator();
    LogCapture log;
    LevelManager* level = creator.CreateLevel(*Definition(9, c.stageIDs));
    ASSERT_TRUE(level);
    // A fatal check, because the lines below read the first log entry, which does not exist when
    // nothing was logged.
    ASSERT_EQ(log.Count(Log::Level::Error), 1) << (log.Lines().empty() ? "none" : log.Lines()[0].text);
    EXPECT_NE(log.Lines()[0].text.find(c.error), std::string::npos) << log.Lines()[0].text;
    // The message must also name the level, so that the faulty definition can be found among many.
    EXPECT_NE(log.Lines()[0].text.find("Level 9"), std::string::npos) << log.Lines()[0].text;
    EXPECT_EQ(ChildNames(level->GetObject()), c.children);
    EXPECT_EQ(level->splineList.size(), c.children.size());
    EXPECT_TRUE(level->finishController);
}

// Pieces are counted from 1 and empty ones count too, so "a,, c" fails at piece 2. "_2" has
// nothing before its suffix and is treated as an empty piece. A list of spaces gives one error
// about the whole list and leaves a level with only its finish. The row names become test names,
// so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadStageListTest,
    ::testing::Values(
        BadList{"UnknownId", "a, zz, c", {"North", "North", "Finish"}, "\"zz\" is not in the stage table"},
        BadList{"TemplateMissing", "a, gone", {"North", "Finish"}, "\"Stages/Missing\" cannot be loaded"},
        BadList{"EmptyPiece", "a,, c", {"North", "North", "Finish"}, "piece 2"},
        BadList{"OnlySuffix", "_2, a", {"North", "Finish"}, "piece 1"},
        BadList{"NothingAtAll", "   ", {"Finish"}, "stageIDs is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// 100k stage ids once made one level grow past 3 GB: a level is built of at most MaxStages.
TEST_F(RuntimeLevelCreatorTest, AStageListLongerThanAnyLevelIsCut) {
    // Builds a list of 100000 valid ids, so its length is the only thing wrong with it.
    std::string ids = "a";
    for (int i = 1; i < 100000; ++i)
        ids += ", a";
    auto& creator = MakeCreator();
    LogCapture log;
    LevelManager* level = creator.CreateLevel(*Definition(9, ids));
    ASSERT_TRUE(level);
    // The cut is reported once for the whole list, not once for each stage left out.
    ASSERT_EQ(log.Count(Log::Level::Error), 1);
    EXPECT_TRUE(log.Contains("stageIDs names 100000 stages; only the first 200 are built"));
    EXPECT_EQ(level->splineList.size(), RuntimeLevelCreator::MaxStages + 1); // and the finish
}

// Of three entries the second is dropped, leaving two. East stays reachable through "e", because
// only ids have to be unique, not names.
TEST_F(RuntimeLevelCreatorTest, DuplicatedStageIdKeepsTheFirstEntry) {
    // Must come before MakeCreator, since the stage table is read when the creator is created; a
    // later write would go unnoticed.
    WriteStagesInfo(
        R"({"id": "a", "name": "North"}, {"id": "a", "name": "East"}, {"id": "e", "name": "East"})");
    LogCapture log;
    auto& creator = MakeCreator();
    ASSERT_EQ(log.Count(Log::Level::Error), 1);
    EXPECT_EQ(log.Lines()[0].text, "Duplicated stage id: a");
    EXPECT_EQ(creator.StageTable().at("a"), "North");
    EXPECT_EQ(creator.StageTable().size(), 2u);
}

TEST_F(RuntimeLevelCreatorTest, BadStageTableEntriesAreReportedAndSkipped) {
    // A bad entry is named in the message, cut short however deep or long it is.
    const std::string deepId = std::string(120, '[') + std::string(120, ']');
    const std::string deep = R"({"stageInfos": [{"id": )" + deepId + R"(, "name": "North"}]})";
    const std::string longName =
        R"({"stageInfos": [{"id": ")" + std::string(100000, 'a') + R"(", "name": 7}]})";
    // The rows go from one bad entry to an unusable file. In the first, the good entry is kept
    // while a numeric id and a missing id are skipped. A missing array or broken JSON leaves the
    // table empty. The last two hold valid JSON of the wrong type: an id made of 120 nested
    // arrays, and a numeric name beside an id of 100000 characters.
    struct Case {
        std::string file;
        size_t stages;
        const char* error;
    } cases[] = {
        {R"({"stageInfos": [{"id": "a", "name": "North"}, {"id": 5, "name": "East"}, {"name": "East"}]})", 1,
         "stageInfos[1]"},
        {R"({"stages": []})", 0, "stageInfos: expected an array"},
        {R"({"stageInfos": [)", 0, "malformed JSON"},
        {deep, 0, "stageInfos[0]"},
        {longName, 0, "stageInfos[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.substr(0, 80));
        dir.Write("StagesInfo.json", c.file);
        // Each row rewrites the same path, so the cache is emptied to keep content from an earlier
        // row out of this one.
        Resources::ClearCache();
        LogCapture log;
        auto& creator = MakeCreator();
        EXPECT_EQ(creator.StageTable().size(), c.stages);
        // At least one, because the first row has two bad entries; only the first message is
        // compared, which there concerns entry 1.
        ASSERT_GE(log.Count(Log::Level::Error), 1);
        EXPECT_NE(log.Lines()[0].text.find(c.error), std::string::npos) << log.Lines()[0].text;
        // With an id of 100000 characters in the last row, a message that quoted the entry in full
        // would far exceed this limit.
        EXPECT_LT(log.Lines()[0].text.size(), 400u) << "a bad value is cut in its message";
    }
}

// The templates are cleared after MakeCreator has set them. Without the empty level a root is
// still made and named after the id; without the finish the path list holds just the two stage
// roads and finishController stays empty. Each missing template is reported once, under its field
// name.
TEST_F(RuntimeLevelCreatorTest, MissingTemplatesStillGiveARoadWithoutCrashing) {
    auto& creator = MakeCreator();
    creator.emptyLevelTemplate = {};
    creator.finishTemplate = {};
    LogCapture log;
    LevelManager* level = creator.CreateLevel(*Definition(5, "a, b"));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->GetObject().Name(), "Level 5");
    EXPECT_EQ(level->splineList.size(), 2u);
    EXPECT_FALSE(level->finishController);
    EXPECT_EQ(log.Count(Log::Level::Error, "emptyLevelTemplate"), 1);
    EXPECT_EQ(log.Count(Log::Level::Error, "finishTemplate"), 1);
}

} // namespace
