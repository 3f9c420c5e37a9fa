// The short form of amounts on the counters.
#include "game/economy/BigNumberConverter.h"
#include "platform/services/Culture.h"
#include "support/TestScene.h"

using namespace Game;

namespace {

class BigNumberConverterTest : public Testing::SceneTest {};

TEST_F(BigNumberConverterTest, ShortForms) {
    struct Case {
        float number;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {999.6f, "1000"}, // below 1000, rounded as a whole number
        {0.5f, "1"},      // a half goes away from zero
        {-2.5f, "-3"},
        {-999, "-999"},
        {1000, "1K"},
        {1500, "1.5K"},
        {2250, "2.25K"},
        {1005, "1.01K"}, // 1.005 rounds up although the float is a hair below
        {1234567, "1.23M"},
        {999999, "1000K"}, // exponent 5, and 999.999 rounds to 1000
        {12345678, "12.35M"},
        {3e9f, "3B"},
        {4.5e12f, "4.5T"},
        {1.5e15f, "1.5Qa"},
        {1e15f, "1000T"}, // the float is 999999986991104
        {2e18f, "2Qi"},
        {1e21f, "1Sex"},
        {1e24f, "1Sep"},
        {5e27f, "5Oct"},
        {1e30f, "1Non"},
        {999e30f, "999Non"},
        {2e33f, ""}, // beyond the last suffix: nothing is shown
        {-1500, "-1.5K"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BigNumberConverter::ConvertBigNumber(c.number, ""), c.text) << c.number;
}

TEST_F(BigNumberConverterTest, PrefixAndCultureSeparator) {
    EXPECT_EQ(BigNumberConverter::ConvertBigNumber(42, "$ "), "$ 42");
    EXPECT_EQ(BigNumberConverter::ConvertBigNumber(1500, "x"), "x1.5K");
    Engine::Culture::SetCurrent(Engine::Culture("de-DE", "dd.MM.yyyy HH:mm:ss", ','));
    EXPECT_EQ(BigNumberConverter::ConvertBigNumber(2250, ""), "2,25K");
    Engine::Culture::SetCurrent(Engine::Culture::Invariant());
}

TEST_F(BigNumberConverterTest, NumbersThatAreNotFiniteShowNothing) {
    EXPECT_EQ(BigNumberConverter::ConvertBigNumber(std::numeric_limits<float>::infinity(), "$"), "");
    EXPECT_EQ(BigNumberConverter::ConvertBigNumber(std::numeric_limits<float>::quiet_NaN(), "$"), "");
}

} // namespace
