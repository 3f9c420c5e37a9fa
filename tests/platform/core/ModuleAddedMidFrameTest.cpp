// A scene module created inside another module's phase (a contact handler starting the first
// tween of the scene) joins the frame from the next phase on.
#include "support/TestScene.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string>* g_calls = nullptr;

class Late : public Engine::SceneModule {
public:
    explicit Late(Engine::Scene&) {}
    void OnContacts() override { g_calls->push_back("late contacts"); }
    void OnTimed() override { g_calls->push_back("late timed"); }
    int Order() const override { return -10; } // sorts before the module that creates it
};

class Creator : public Engine::SceneModule {
public:
    explicit Creator(Engine::Scene& scene) : _scene(scene) {}
    void OnContacts() override {
        g_calls->push_back("creator contacts");
        // Enough modules that the list must grow while it is being walked.
        _scene.GetModule<Late>();
    }

private:
    Engine::Scene& _scene;
};

class ModuleAddedMidFrameTest : public Testing::SceneTest {};

TEST_F(ModuleAddedMidFrameTest, RunsFromTheNextPhaseAndNothingRunsTwice) {
    std::vector<std::string> calls;
    g_calls = &calls;
    scene->GetModule<Creator>();
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"creator contacts", "late timed"}));
    calls.clear();
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"late contacts", "creator contacts", "late timed"}));
    g_calls = nullptr;
}

} // namespace
