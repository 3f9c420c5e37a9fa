// Autoplay bot: it steers through the touch input only, toward what is worth having (a gate
// off to the side) and away from what takes cups (an obstacle on the centre line), and keeps its
// finger on the screen.
#include "game/bot/AutoplayBot.h"
#include "game/flow/EventManager.h"
#include "game/runner/Gate.h"
#include "game/runner/InputHandler.h"
#include "game/runner/Obstacle.h"
#include "game/runner/PlayerController.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/spline/SplinePath.h"
#include "support/GameTest.h"

#include <cmath>

using namespace Game;
using Engine::Input;
using Engine::SceneObject;
using Engine::Vec3;

namespace {

class AutoplayBotTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        scene->CreateObject("Input").AddComponent<InputHandler>();
        auto& road = scene->CreateObject("Road").AddComponent<Engine::SplinePath>();
        road.SetPoints({{0, 0, 0}, {0, 0, 100}});
        SceneObject& root = scene->CreateObject("Runner");
        body = &scene->CreateObject("Body", &root);
        runner = &root.AddComponent<PlayerController>();
        runner->player = body;
        runner->tracker = &scene->CreateObject("Tracker", &root);
        runner->tracker2 = &scene->CreateObject("Tracker2", &root);
        runner->SetSplineList({Engine::Ref<Engine::SplinePath>(&road)});
        UseBot(AutoplayBot::Settings{});
    }
    void UseBot(AutoplayBot::Settings settings) {
        bot = std::make_unique<AutoplayBot>(*scene, settings);
        bot->UseRunner(runner);
    }
    template <class T, class F>
    T& Place(const char* name, Vec3 position, Vec3 size, F setup) {
        SceneObject& o = scene->CreateObject(name);
        o.SetActive(false);
        o.SetPosition(position);
        o.AddComponent<Engine::BoxCollider>().size = size;
        T& t = o.AddComponent<T>();
        setup(t);
        o.SetActive(true);
        return t;
    }
    // The runner's first frame (it listens for the start from then on), then play starts.
    void Start() {
        scene->RunFrame(1.0f / 60.0f);
        EventManager::OnGameplayStarted();
    }
    // Plays until the runner has passed z; returns the body's sideways offset there. Each frame's
    // offset is kept in `path`.
    float RunTo(float z) {
        while (runner->GetObject().Position().z < z && scene->FrameCount() < 2000) {
            path.push_back(body->LocalPosition().x);
            bot->BeforeFrame();
            Input::BeginFrame();
            Vec3 finger = InputHandler::GetMousePosition();
            if (Input::TouchCount() > 0) {
                Engine::Vec2 screen = Input::ScreenSize();
                EXPECT_GE(finger.x, 0.0f);
                EXPECT_LE(finger.x, screen.x);
                if (InputHandler::DeltaMousePosition.x != 0.0f) ++moves;
            }
            scene->RunFrame(1.0f / 60.0f);
        }
        return body->LocalPosition().x;
    }
    std::unique_ptr<AutoplayBot> bot;
    PlayerController* runner = nullptr;
    SceneObject* body = nullptr;
    int moves = 0;
    std::vector<float> path;
};

TEST_F(AutoplayBotTest, StandsStillBeforePlayAndSteersToAGateOffToTheSide) {
    Place<Gate>("Gate", Vec3(2.25f, 1, 20), Vec3(1.5f, 2, 0.5f),
                [](Gate& g) { g.gateType = Gate::GateType::Lemon; });
    for (int i = 0; i < 20; ++i) {
        bot->BeforeFrame();
        Input::BeginFrame();
        scene->RunFrame(1.0f / 60.0f);
    }
    EXPECT_FALSE(bot->FingerDown());
    EventManager::OnGameplayStarted();
    float x = RunTo(19.5f);
    EXPECT_NEAR(x, 2.25f, 0.6f);
    EXPECT_GT(moves, 0); // it steered by moving the finger, nothing else
}

TEST_F(AutoplayBotTest, LeavesTheCentreLineForAnObstacleOnIt) {
    Place<Obstacle>("Saw", Vec3(0, 1, 15), Vec3(2.5f, 2, 0.5f),
                    [](Obstacle& o) { o.obstacleType = Obstacle::ObstacleType::Destroyer; });
    Start();
    float x = RunTo(15.0f);
    EXPECT_GT(std::fabs(x), 1.25f + 0.45f);
}

TEST_F(AutoplayBotTest, RegripsWhenTheFingerRunsOutOfGlass) {
    // A screen this small holds less travel than the road is wide.
    Input::SetScreen(Engine::Vec2(200, 400), Input::HeadlessDpi);
    Place<Gate>("Gate", Vec3(3, 1, 25), Vec3(1, 2, 0.5f), [](Gate& g) { g.gateType = Gate::GateType::Ice; });
    Start();
    float x = RunTo(24.5f);
    EXPECT_NEAR(x, 3.0f, 0.6f);
}

// A course of obstacles on the centre line and gates to either side, for the skill tests.
class AutoplayBotSkillTest : public AutoplayBotTest {
protected:
    void SetUp() override {
        AutoplayBotTest::SetUp();
        for (float z : {14.0f, 34.0f, 54.0f})
            Place<Obstacle>("Saw", Vec3(0, 1, z), Vec3(0.4f, 2, 1.5f),
                            [](Obstacle& o) { o.obstacleType = Obstacle::ObstacleType::Destroyer; });
        for (float z : {22.0f, 44.0f})
            Place<Gate>("Gate", Vec3(z > 30 ? 1.8f : -1.8f, 1, z), Vec3(2.2f, 2, 0.3f),
                        [](Gate& g) { g.gateType = Gate::GateType::Lemon; });
    }
    // The body's offsets over the course for one skill and seed.
    std::vector<float> Course(float skill, uint64_t seed) {
        AutoplayBot::Settings settings;
        settings.skill = skill;
        settings.seed = seed;
        UseBot(settings);
        path.clear();
        Start();
        RunTo(60.0f);
        bot->Release();
        return path;
    }
};

TEST_F(AutoplayBotSkillTest, HandsOffNeverTouchesTheScreen) {
    AutoplayBot::Settings settings;
    settings.skill = 0;
    UseBot(settings);
    Start();
    int touched = 0;
    while (runner->GetObject().Position().z < 40.0f && scene->FrameCount() < 2000) {
        bot->BeforeFrame();
        Input::BeginFrame();
        touched += Input::TouchCount();
        scene->RunFrame(1.0f / 60.0f);
    }
    EXPECT_EQ(touched, 0);
    EXPECT_FALSE(bot->FingerDown());
    EXPECT_NEAR(body->LocalPosition().x, 0.0f, 1e-5f);
}

TEST_F(AutoplayBotSkillTest, ASkillAndSeedAlwaysPlayTheSameRunAndAnotherSeedAnother) {
    std::vector<float> first = Course(0.5f, 7);
    ASSERT_GT(first.size(), 100u);
    // Each run on a fresh scene: same skill and seed, same line.
    TearDown();
    SetUp();
    std::vector<float> again = Course(0.5f, 7);
    EXPECT_EQ(first, again);
    TearDown();
    SetUp();
    std::vector<float> other = Course(0.5f, 8);
    EXPECT_NE(first, other);
    TearDown();
    SetUp();
    std::vector<float> best = Course(1.0f, 7);
    EXPECT_NE(first, best) << "mistakes change the line";
}

} // namespace
