// Test helpers: a fresh scene with statics reset, frames at a fixed 1/60 s step.
#pragma once

#include "platform/core/Scene.h"
#include "platform/core/Statics.h"

#include <gtest/gtest.h>

namespace Testing {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Statics::ResetAll();
        scene = std::make_unique<Engine::Scene>();
    }
    void TearDown() override {
        scene.reset();
        Engine::Statics::ResetAll();
    }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i)
            scene->RunFrame(dt);
    }
    std::unique_ptr<Engine::Scene> scene;
};

} // namespace Testing
