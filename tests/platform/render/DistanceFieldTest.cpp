// Distance fields: the transform against shapes whose distances are known, and the glyph bake
// against the exact per-pixel measure of stb_truetype, over text and icon glyphs.
#include "platform/render/DistanceField.h"
#include "platform/render/Font.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;

namespace {

constexpr float OnEdge = 128, PerPixel = 20;

float Distance(const DistanceField& field, int x, int y) {
    return (field.values[static_cast<size_t>(y) * field.width + x] - OnEdge) / PerPixel;
}

// Coverage of a disc, by 8 x 8 samples per fine pixel.
std::vector<uint8_t> Disc(int size, float cx, float cy, float r) {
    std::vector<uint8_t> out(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 8; ++sy)
                for (int sx = 0; sx < 8; ++sx) {
                    float px = x + (sx + 0.5f) / 8, py = y + (sy + 0.5f) / 8;
                    inside += std::hypot(px - cx, py - cy) <= r;
                }
            out[static_cast<size_t>(y) * size + x] = static_cast<uint8_t>(std::lround(inside * 255.0f / 64));
        }
    return out;
}

TEST(DistanceFieldTest, ADiscMeasuresItsRadiusAtEveryFactor) {
    for (int factor : {1, 2, 4}) {
        const int size = 48 * factor;
        const float c = size * 0.5f + 0.3f * factor, r = 13.7f * factor;
        auto coverage = Disc(size, c, c, r);
        DistanceField field =
            DistanceField::FromCoverage(coverage.data(), size, size, factor, OnEdge, PerPixel);
        ASSERT_EQ(field.width, 48);
        ASSERT_EQ(field.height, 48);
        float worst = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                float truth = r / factor - std::hypot(x + 0.5f - c / factor, y + 0.5f - c / factor);
                if (std::fabs(truth) > 5) continue; // inside the range the values can hold
                worst = std::max(worst, std::fabs(Distance(field, x, y) - truth));
            }
        EXPECT_LT(worst, factor == 1 ? 0.6f : 0.35f) << "factor " << factor;
    }
}

TEST(DistanceFieldTest, FlatImagesAndBadShapesGiveClampedOrEmptyFields) {
    std::vector<uint8_t> full(16, 255), none(16, 0);
    DistanceField in = DistanceField::FromCoverage(full.data(), 4, 4, 2, OnEdge, PerPixel);
    DistanceField out = DistanceField::FromCoverage(none.data(), 4, 4, 2, OnEdge, PerPixel);
    ASSERT_EQ(in.values.size(), 4u);
    for (uint8_t v : in.values)
        EXPECT_EQ(v, 255); // nothing outside: as far inside as the values go
    for (uint8_t v : out.values)
        EXPECT_EQ(v, 0);
    EXPECT_TRUE(DistanceField::FromCoverage(full.data(), 3, 4, 2, OnEdge, PerPixel).values.empty());
    EXPECT_TRUE(DistanceField::FromCoverage(full.data(), 4, 4, 0, OnEdge, PerPixel).values.empty());
    EXPECT_TRUE(DistanceField::FromCoverage(nullptr, 4, 4, 1, OnEdge, PerPixel).values.empty());
}

// The atlas's glyphs against the exact measure: same box, the same shape at every size it is
// drawn (inside and outside agree away from the edge), and distances close near the edge.
TEST(DistanceFieldTest, BakedGlyphsMatchTheExactMeasure) {
    struct Case {
        Font::Face face;
        uint32_t codepoint;
    };
    const Case cases[] = {{Font::Face::Regular, 'a'},  {Font::Face::Regular, 'g'},
                          {Font::Face::Bold, '$'},     {Font::Face::Bold, '8'},
                          {Font::Face::Bold, 'W'},     {Font::Face::Bold, '@'},
                          {Font::Face::Icons, 0xF25A}, {Font::Face::Icons, 0xF013},
                          {Font::Face::Icons, 0xF0D6}, {Font::Face::Icons, 0xF1EB}};
    const float perPixel = Font::SdfPerPixel, onEdge = Font::SdfOnEdge;
    for (const Case& c : cases) {
        const Font& font = Font::Get(c.face);
        ASSERT_TRUE(font.IsLoaded());
        Font::GlyphImage fast = font.BakeGlyphImage(c.codepoint),
                         exact = font.BakeGlyphImage(c.codepoint, true);
        SCOPED_TRACE(testing::Message() << "face " << int(c.face) << " U+" << std::hex << c.codepoint);
        ASSERT_FALSE(exact.field.values.empty());
        ASSERT_EQ(fast.field.width, exact.field.width);
        ASSERT_EQ(fast.field.height, exact.field.height);
        EXPECT_EQ(fast.xoff, exact.xoff);
        EXPECT_EQ(fast.yoff, exact.yoff);
        double sum = 0, signedSum = 0;
        int band = 0, wrongSide = 0;
        float worst = 0;
        for (size_t i = 0; i < exact.field.values.size(); ++i) {
            float e = (exact.field.values[i] - onEdge) / perPixel,
                  f = (fast.field.values[i] - onEdge) / perPixel;
            if (std::fabs(e) > 0.75f && (e > 0) != (f > 0)) ++wrongSide;
            if (std::fabs(e) > 2) continue;
            sum += std::fabs(f - e);
            signedSum += f - e;
            worst = std::max(worst, std::fabs(f - e));
            ++band;
        }
        EXPECT_EQ(wrongSide, 0);
        // Measured: means 0.09-0.12 px, no lean either way, worst 0.47 px (bake pixels); a field
        // half a pixel off, or fattened, fails here.
        EXPECT_LT(std::fabs(signedSum / band), 0.06);
        EXPECT_LT(sum / band, 0.15);
        EXPECT_LT(worst, 0.6f);
    }
}

} // namespace
