// The portable float <-> text conversions (used where the standard library has none, as in the
// web build) write and read exactly what std::to_chars and std::from_chars do.
#include "platform/core/FloatText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

using namespace Engine;

namespace {

// to_chars writes no terminating zero, so the text is built from the start pointer and the
// returned end pointer.
std::string Standard(float value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

// A failed check on the error code does not stop the helper; the text is still returned and
// compared by the caller.
std::string Portable(float value) {
    char buf[64];
    auto r = PortableFloatToChars(buf, buf + sizeof buf, value);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

} // namespace

// Comparing text rather than numbers tells -0 from 0, which compare equal as floats.
TEST(FloatText, WritesWhatToCharsWrites) {
    const float table[] = {0.0f,
                           -0.0f,
                           1.0f,
                           -1.0f,
                           0.5f,
                           0.1f,
                           100.0f,
                           1e6f,
                           123456.0f,
                           1234567.0f,
                           1e7f,
                           0.001f,
                           0.0001f,
                           1e-5f,
                           3.14159274f,
                           2.5e-3f,
                           16777216.0f,
                           1e21f,
                           1e-38f,
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    for (float v : table)
        EXPECT_EQ(Portable(v), Standard(v)) << "value " << Standard(v);

    // Random bit patterns cover every exponent; each one must match exactly.
    std::mt19937 random(12345);
    // The && counts only texts that differ; the first five are reported in full, and the total is
    // checked at the end.
    int mismatches = 0;
    for (int i = 0; i < 20000; ++i) {
        // The generator's result type may be wider than 32 bits, and bit_cast needs equal sizes,
        // hence the cast to uint32_t first.
        float v = std::bit_cast<float>(static_cast<uint32_t>(random()));
        if (std::isnan(v)) continue;
        if (Portable(v) != Standard(v) && ++mismatches <= 5)
            ADD_FAILURE() << Standard(v) << " written as " << Portable(v);
    }
    EXPECT_EQ(mismatches, 0);
}

// Partial reads matter as much as full ones: "1e" gives 1 and stops after one character, because
// an exponent without digits is not consumed, and "0x10" gives 0 and stops at the x. "+1" and " 1"
// are rejected, since from_chars skips neither a plus sign nor white space.
TEST(FloatText, ReadsWhatFromCharsReads) {
    const char* table[] = {"0",    "-0",        "1",     "0.5",   "-12.25", ".5",     "5.",    "1e3",
                           "1E-3", "2e+2",      "1e",    "1e+",   "3.4e38", "3.5e38", "1e-50", "1e-40",
                           "inf",  "-Infinity", "nan",   "+1",    " 1",     "",       "-",     ".",
                           "e5",   "0x10",      "1.5.5", "12abc", "-.25",   "0.1f"};
    for (const char* text : table) {
        SCOPED_TRACE(text);
        std::string s = text;
        // from_chars leaves its output alone when nothing matches, so both start at 42 and must
        // still agree after a failed read.
        float standard = 42, portable = 42;
        auto a = std::from_chars(s.data(), s.data() + s.size(), standard);
        auto b = PortableFloatFromChars(s.data(), s.data() + s.size(), portable);
        EXPECT_EQ(b.ec, a.ec);
        EXPECT_EQ(b.ptr - s.data(), a.ptr - s.data()) << "characters read";
        // NaN has many bit patterns, so only its kind is compared; other results must match bit
        // for bit, including the sign of zero.
        if (std::isnan(standard))
            EXPECT_TRUE(std::isnan(portable));
        else
            EXPECT_EQ(std::bit_cast<uint32_t>(portable), std::bit_cast<uint32_t>(standard));
    }
}

// Infinities and NaN are skipped; for the rest, the written text must hold enough digits to
// restore the same bits.
TEST(FloatText, ReadsBackEveryWrittenValue) {
    std::mt19937 random(777);
    for (int i = 0; i < 5000; ++i) {
        float v = std::bit_cast<float>(static_cast<uint32_t>(random()));
        if (!std::isfinite(v)) continue;
        std::string text = Portable(v);
        float back = 0;
        auto r = PortableFloatFromChars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(r.ec, std::errc()) << text;
        ASSERT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(v)) << text;
    }
}
