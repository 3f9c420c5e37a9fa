// Touch reader: movement per frame in pixels and inches from the first finger's phases.
#include "game/runner/InputHandler.h"
#include "platform/input/Input.h"
#include "support/GameTest.h"

#include <optional>

using namespace Game;
using Engine::Input;
using Engine::Vec2;

namespace {

// Drives the touch reader with a scripted finger and checks the movement, inches and button states
// it reports. Frame feeds a pointer state, begins an input frame and then runs the scene, so the
// handler sees the new phase in the same step. Results are read from InputHandler's static
// members, which tests may also set directly.
class InputHandlerTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        scene->CreateObject("Input").AddComponent<InputHandler>();
    }
    // One frame with the finger given (nullopt: no finger); returns this frame's movement.
    Vec2 Frame(std::optional<Vec2> finger) {
        // A missing finger is fed as a lift only on the first frame after a touch, at the last
        // known position. Later frames feed nothing, so no second lift appears.
        if (finger)
            Input::FeedPointer(true, *finger);
        else if (_down)
            Input::FeedPointer(false, _last);
        // Updated only after the branch above, which needs to know whether the finger was down on
        // the previous frame.
        _down = finger.has_value();
        if (finger) _last = *finger;
        Input::BeginFrame();
        scene->RunFrame(1.0f / 60.0f);
        return InputHandler::DeltaMousePosition;
    }
    bool _down = false;
    Vec2 _last{0.0f};
};

TEST_F(InputHandlerTest, TouchBeginsWithoutMovementLiftGivesLastMoveThenNothing) {
    EXPECT_EQ(Frame(Vec2(100, 200)), Vec2(0, 0));    // began: no movement
    EXPECT_EQ(Frame(Vec2(100, 200)), Vec2(0, 0));    // resting finger
    EXPECT_EQ(Frame(Vec2(130, 190)), Vec2(30, -10)); // moved
    EXPECT_EQ(Frame(Vec2(130, 190)), Vec2(0, 0));    // stationary
    // Changing the stored position makes the lift itself carry a move: from 130 to 150 gives the
    // 20 pixels expected next.
    _last = Vec2(150, 190);                          // the finger lifts a little further on
    EXPECT_EQ(Frame(std::nullopt), Vec2(20, 0));     // the ended frame keeps it
    EXPECT_EQ(Frame(std::nullopt), Vec2(0, 0));      // no finger
}

TEST_F(InputHandlerTest, InchesDivideByTheDpiReadAtCreation) {
    EXPECT_FLOAT_EQ(InputHandler::ScreenDPI, Input::HeadlessDpi);
    Frame(Vec2(0, 0));
    // A move of one full DPI value in x is one inch, and half of it in y is half an inch.
    Frame(Vec2(Input::HeadlessDpi, Input::HeadlessDpi / 2));
    EXPECT_NEAR(InputHandler::DeltaMouseInchesPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(InputHandler::DeltaMouseInchesPosition().y, 0.5f, 1e-5f);
}

TEST_F(InputHandlerTest, UnusableDpiSteersNothing) {
    InputHandler::DeltaMousePosition = Vec2(50, 0);
    // Unguarded, zero would divide 50 by nothing and a negative value would reverse the steering;
    // both must give no movement.
    for (float dpi : {0.0f, -3.0f}) {
        InputHandler::ScreenDPI = dpi;
        EXPECT_EQ(InputHandler::DeltaMouseInchesPosition(), Vec2(0, 0)) << dpi;
    }
}

TEST_F(InputHandlerTest, ButtonQueriesFollowThePhases) {
    Input::FeedPointer(true, Vec2(10, 10));
    // No scene frame runs in this test, so the queries answer from the input state alone, without
    // the handler's update.
    Input::BeginFrame();
    EXPECT_TRUE(InputHandler::GetMouseButtonDown());
    EXPECT_TRUE(InputHandler::GetMouseButton());
    EXPECT_FALSE(InputHandler::GetMouseButtonUp());
    EXPECT_EQ(InputHandler::GetMousePosition(), Engine::Vec3(10, 10, 0));
    Input::FeedPointer(false, Vec2(10, 10));
    Input::BeginFrame();
    EXPECT_FALSE(InputHandler::GetMouseButtonDown());
    EXPECT_FALSE(InputHandler::GetMouseButton());
    EXPECT_TRUE(InputHandler::GetMouseButtonUp());
    // The release lasts one input frame. After it there is no touch, and the position reads as
    // zero instead of the last point.
    Input::BeginFrame();
    EXPECT_FALSE(InputHandler::GetMouseButtonUp());
    EXPECT_EQ(InputHandler::GetMousePosition(), Engine::Vec3(0, 0, 0));
}

} // namespace
