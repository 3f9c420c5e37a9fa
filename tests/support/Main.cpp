// Test entry: statics are reset before every test by the fixtures; the log prints warnings and up.
#include "platform/core/Log.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Engine::Log::SetPrintLevel(Engine::Log::Level::Warning);
    return RUN_ALL_TESTS();
}
