// The competition's pictures are painted when first drawn, after the name was read: each kind
// still paints its own picture then (and a bad name gives none).
#include "platform/render/Sprite.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace Engine;

namespace {

int OpaquePixels(const Sprite& sprite) {
    const Image& atlas = SpriteAtlas::Instance().GetImage();
    const int w = SpriteAtlas::Size, h = atlas.height;
    int count = 0;
    // The sprite's v coordinates run opposite to the image rows, so Uv1 gives the first row and
    // Uv0 the last; swapped, the loop would count nothing. Both ends are included.
    for (int y = static_cast<int>(sprite.Uv1().y * h); y <= static_cast<int>(sprite.Uv0().y * h); ++y)
        for (int x = static_cast<int>(sprite.Uv0().x * w); x <= static_cast<int>(sprite.Uv1().x * w); ++x)
            if (atlas.Get(x, y).a > 0.5f) ++count;
    return count;
}

class CompetitionArtTest : public ::testing::TestWithParam<const char*> {};

// Only pixels inside the sprite's own part of the shared atlas are counted, so more than 100
// opaque ones means this picture was painted, not a neighbour.
TEST_P(CompetitionArtTest, PaintsItsPictureWhenFirstMeasured) {
    auto sprite = Sprites::Get(GetParam());
    ASSERT_TRUE(sprite);
    EXPECT_GT(sprite->PixelSize().x, 0);
    EXPECT_GT(OpaquePixels(*sprite), 100);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CompetitionArtTest,
                         ::testing::Values("Rays", "Flag/H/e63946/ffffff/1d3557",
                                           "Flag/Saltire/ffffff/1d3557", "Avatar/user/7b8794", "Medal/2",
                                           "Badge/cd7f32/shield"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // Test names may hold only letters, digits and underscores, so
                             // "Medal/2" becomes "Medal_2". The cast keeps negative char values
                             // out of isalnum, where they are undefined.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// One bad part per name: a colour that is not hex, an unknown flag pattern, an unknown icon and a
// medal number without a picture.
TEST(CompetitionArtNamesTest, BadNamesGiveNoSprite) {
    for (const char* name :
         {"Flag/H/nothex", "Flag/Wavy/ffffff/000000", "Avatar/nosuchicon/ffffff", "Medal/4"})
        EXPECT_EQ(Sprites::Get(name), nullptr) << name;
}

} // namespace
