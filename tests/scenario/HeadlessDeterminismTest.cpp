// A headless run of the real game is a pure function of its seed and its input: the same
// touches give the same world, frame for frame.
#include "game/app/GameApp.h"
#include "game/flow/GameManager.h"
#include "platform/app/GameLoop.h"
#include "platform/core/DeviceClock.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/input/TouchScript.h"
#include "support/GameTest.h"

#include <cstdio>
#include <sstream>

namespace {

class HeadlessDeterminismTest : public Testing::GameTest {
protected:
    // Runs the game for `frames` frames with a start request and the touches, and describes the
    // world at the end: every object's path and pose, the analytics and the time.
    std::string Run(const Engine::TouchScript& touches, int frames) {
        Engine::Statics::ResetAll();
        SetUp(); // fresh fakes and stores
        scene.reset();
        Engine::Random::Seed(99);
        Engine::DeviceClock::SetNow(Engine::DateTime::FromCivil(2026, 12, 23, 9, 0, 0));
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
        Engine::Layers::Load();
        auto game = Game::CreateGameScene();
        Engine::GameLoop loop(*game);
        Engine::TouchScriptPlayer player(touches);
        loop.beforeFrame = [&](int64_t frame) {
            player.Feed(frame);
            if (frame == 300) // after the intro and loading screens
                if (auto* manager = Game::GameManager::Instance()) manager->CheckConnectionAndStartGameplay();
        };
        loop.afterFrame = [&](int64_t) { Game::DriveLaunchWithoutPanels(*game); };
        Engine::RunHeadless(loop, frames);

        std::ostringstream out;
        std::vector<const Engine::SceneObject*> stack;
        for (auto& r : game->Roots())
            stack.push_back(r.get());
        while (!stack.empty()) {
            const Engine::SceneObject* o = stack.back();
            stack.pop_back();
            Engine::Vec3 p = o->Position();
            char line[256];
            std::snprintf(line, sizeof line, "%s %.4f %.4f %.4f %d\n", o->Path().c_str(), p.x, p.y, p.z,
                          o->ActiveInHierarchy());
            out << line;
            for (auto& c : o->Children())
                stack.push_back(c.get());
        }
        for (auto& e : analytics->Delivered())
            out << e.name << ' ' << static_cast<int>(e.status) << '\n';
        out << game->GetTime().time << ' ' << Engine::DeviceClock::Now().ToIso() << '\n';
        game.reset();
        return out.str();
    }
};

TEST_F(HeadlessDeterminismTest, SameSeedAndTouchesGiveTheSameWorld) {
    Engine::TouchScript touches;
    touches.Drag(360, {540, 600}, {200, 600}, 30).Drag(460, {300, 600}, {900, 620}, 45);
    std::string first = Run(touches, 700);
    std::string second = Run(touches, 700);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("Runner"), std::string::npos) << "the level should have a runner";
    EXPECT_NE(first.find("1 1\n"), std::string::npos)
        << "the level should have started (analytics start event)";

    Engine::TouchScript other;
    other.Drag(360, {540, 600}, {900, 600}, 30);
    EXPECT_NE(Run(other, 700), first) << "the touches should steer the runner";
}

} // namespace
