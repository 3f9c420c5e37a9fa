// Flying money: pops from its spawn point, spreads up, flies to its end point shrinking, spins,
// and calls back once when the flight ends.
#include "game/runner/Money3D.h"
#include "support/GameTest.h"

using namespace Game;
using Engine::SceneObject;
using Engine::Vec3;

namespace {

class Money3DTest : public Testing::GameTest {};

TEST_F(Money3DTest, SpawnsSpreadsFliesShrinksAndCallsBackOnce) {
    SceneObject& o = scene->CreateObject("Money");
    o.SetLocalScale(Vec3(2));
    auto& money = o.AddComponent<Money3D>();
    money.rotateSpeed = 90;
    int calls = 0;
    money.StartAnimation(Vec3(1, 0, 0), Vec3(0, 10, 0), 2, 1.0f, 0.25f, 0.25f, 0.5f, [&] { ++calls; });
    EXPECT_EQ(o.LocalPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(o.LocalScale(), Vec3(0));
    EXPECT_TRUE(money.IsAnimating());

    // Spawn: 0.02 s wait, then 0.25 s up by 0.1 .. 1 unit while it grows back to its scale.
    Frames(20);
    float spread = o.LocalPosition().y;
    EXPECT_GE(spread, 0.1f - 1e-4f);
    EXPECT_LE(spread, 1.0f + 1e-4f);
    EXPECT_NEAR(o.LocalPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(o.LocalScale().x, 2.0f, 1e-4f);
    EXPECT_EQ(calls, 0);
    // Flight: 0.1 s wait, then 0.5 s to the end point, shrinking to a fifth.
    Frames(40);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(o.LocalPosition().y, 10.0f, 1e-4f);
    EXPECT_NEAR(o.LocalScale().x, 0.4f, 1e-4f);
    Frames(30);
    EXPECT_EQ(calls, 1);
    // It spins about its own x axis while active.
    Vec3 e = Engine::QuatToEuler(o.LocalRotation());
    EXPECT_GT(std::fabs(Engine::WrapAngle(e.x)) + std::fabs(Engine::WrapAngle(e.y)), 1.0f);
}

} // namespace
