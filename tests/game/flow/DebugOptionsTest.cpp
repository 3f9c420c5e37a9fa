// Debug options: level navigation through the debug console, bounded like every other input.
#include "game/flow/DebugOptions.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "platform/services/DebugConsole.h"
#include "support/GameTest.h"

#include <limits>

using namespace Game;

namespace {

class DebugOptionsTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        auto& holder = scene->CreateObject("Managers");
        holder.SetActive(false);
        auto& manager = holder.AddComponent<GameManager>();
        manager.gameplayController =
            Engine::Ref<GameplayController>(&holder.AddComponent<GameplayController>());
        manager.gameSettings.asset = std::make_shared<GameSettings>();
        holder.SetActive(true);
        DebugOptions::Create();
        options = Engine::DebugConsole::Find(DebugOptions::ConsoleTitle);
    }
    Engine::DebugOptionSet* options = nullptr;
};

TEST_F(DebugOptionsTest, GoToLevelTakesOnlyLevelsThatExist) {
    ASSERT_NE(options, nullptr);
    LevelSaveData::SetLevel(4);
    // From the menu the saved level becomes N - 1 (the next win makes it N).
    ASSERT_TRUE(options->Set("GoToLevel", 9));
    EXPECT_EQ(LevelSaveData::GetLevel(), 8);
    ASSERT_TRUE(options->Set("GoToLevel", std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(LevelSaveData::GetLevel(), std::numeric_limits<int32_t>::max() - 1);

    LevelSaveData::SetLevel(4);
    for (int32_t bad : {0, -1, std::numeric_limits<int32_t>::min()}) {
        auto result = options->Set("GoToLevel", bad);
        EXPECT_FALSE(result.ok) << bad;
        EXPECT_EQ(result.error, "\"GoToLevel\" takes 1 to 2147483647, not " + std::to_string(bad));
        EXPECT_EQ(prefs->GetInt("Level"), 4) << "nothing is stored for " << bad;
    }
    // The option itself holds the same bound for callers that skip the console.
    DebugOptions::Current()->SetGoToLevel(std::numeric_limits<int32_t>::min());
    EXPECT_EQ(prefs->GetInt("Level"), 4);
}

} // namespace
