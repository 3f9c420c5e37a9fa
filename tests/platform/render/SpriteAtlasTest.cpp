// The sprite atlas's packing: pictures of one height share rows, a short picture does not take
// a tall row's height, no two pictures overlap; a full atlas grows taller without moving a
// picture away from its sprite, and at its greatest height refuses with one error line. Painting
// by blocks gives the pixels of painting each pixel.
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/render/UiDrawList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Engine;

namespace {

struct Box {
    int x0, y0, x1, y1;
};

Box PixelBox(const SpriteAtlas& atlas, const Sprite& s) {
    const float w = SpriteAtlas::Size, h = static_cast<float>(atlas.Height());
    // uv0 is the bottom-left corner, half a texel inwards; uv1 the top-right.
    return {static_cast<int>(s.Uv0().x * w), static_cast<int>(s.Uv1().y * h),
            static_cast<int>(s.Uv1().x * w) + 1, static_cast<int>(s.Uv0().y * h) + 1};
}

TEST(SpriteAtlasTest, ShortPicturesShareTheirOwnRowsAndNothingOverlaps) {
    SpriteAtlas atlas;
    std::vector<std::shared_ptr<Sprite>> sprites;
    // As content loads them: a tall one, then many short ones, then tall ones again.
    sprites.push_back(atlas.Add("tall0", Image(128, 128)));
    for (int i = 0; i < 40; ++i)
        sprites.push_back(atlas.Add("flag" + std::to_string(i), Image(60, 40)));
    for (int i = 1; i < 10; ++i)
        sprites.push_back(atlas.Add("tall" + std::to_string(i), Image(128, 128)));
    int lowest = 0;
    for (size_t i = 0; i < sprites.size(); ++i) {
        ASSERT_TRUE(sprites[i]) << i;
        const Box a = PixelBox(atlas, *sprites[i]);
        lowest = std::max(lowest, a.y1);
        for (size_t j = 0; j < i; ++j) {
            const Box b = PixelBox(atlas, *sprites[j]);
            EXPECT_TRUE(a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0) << i << " and " << j;
        }
    }
    // 10 tall pictures fill 2 rows of 128, 40 flags 3 rows of 40: far below 5 rows of 128.
    EXPECT_LE(lowest, 2 * 130 + 3 * 42);
}

TEST(SpriteAtlasTest, AFullAtlasGrowsTallerAndRefusesOnlyAtItsGreatestHeight) {
    LogCapture log(/*silence*/ true);
    SpriteAtlas atlas;
    std::vector<std::shared_ptr<Sprite>> rows;
    // Full-width rows, each its own shade, until the atlas cannot grow any more.
    for (int i = 0;; ++i) {
        Image picture(SpriteAtlas::Size, 140, Color(i / 20.0f, 0.5f, 1.0f, 1.0f));
        auto sprite = atlas.Add("row" + std::to_string(i), picture);
        if (!sprite) break;
        rows.push_back(sprite);
    }
    EXPECT_EQ(atlas.Height(), SpriteAtlas::MaxHeight);
    EXPECT_EQ(static_cast<int>(rows.size()), SpriteAtlas::MaxHeight / 142);
    EXPECT_EQ(log.Count(Log::Level::Error), 1);
    // Every sprite still points at its own picture.
    for (size_t i = 0; i < rows.size(); ++i) {
        const Box b = PixelBox(atlas, *rows[i]);
        EXPECT_EQ(b.y1 - b.y0, 140) << i;
        EXPECT_NEAR(atlas.GetImage().Get(b.x0 + 10, (b.y0 + b.y1) / 2).r, i / 20.0f, 0.01f) << i;
    }
}

TEST(SpriteAtlasTest, WaitingPicturesArePaintedWhenFirstDrawnBeforeAnyQuadIsMade) {
    SpriteAtlas atlas;
    std::vector<std::shared_ptr<Sprite>> rows;
    for (int i = 0; i < SpriteAtlas::Size / 142; ++i)
        rows.push_back(atlas.Add("row" + std::to_string(i), Image(SpriteAtlas::Size, 140, Color(0.5f))));
    ASSERT_EQ(atlas.Height(), SpriteAtlas::Size);
    int painted = 0;
    auto late = atlas.AddPending("late", Vec4(0.0f), [&painted] {
        ++painted;
        return Image(64, 140, Color(1, 0, 0, 1));
    });
    EXPECT_FALSE(late->IsPainted());
    EXPECT_EQ(atlas.Find("late"), late);
    // A placed sprite drawn before the waiting one, whose picture makes the atlas taller: the
    // first quad still samples its own picture.
    UiDrawList list;
    list.Image(UiRect{0, 0, 10, 10}, rows[0], Color(1));
    list.Image(UiRect{0, 0, 10, 10}, late, Color(1));
    UiGeometry geometry;
    BuildUiGeometry(list, geometry);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(atlas.Height(), 2 * SpriteAtlas::Size);
    ASSERT_FALSE(geometry.vertices.empty());
    EXPECT_FLOAT_EQ(geometry.vertices[0].uv.y, rows[0]->Uv0().y);
    EXPECT_EQ(late->PixelSize(), Vec2(64, 140));
    const Box b = PixelBox(atlas, *late);
    EXPECT_NEAR(atlas.GetImage().Get(b.x0 + 5, (b.y0 + b.y1) / 2).r, 1.0f, 0.01f);
    EXPECT_EQ(painted, 1);
}

TEST(SpriteAtlasTest, OnlyTheRowsPaintedSinceTheLastUploadAreDirtyUntilTheAtlasGrows) {
    SpriteAtlas atlas;
    atlas.Add("first", Image(64, 64));
    atlas.MarkUploaded();
    EXPECT_GT(atlas.DirtyLow(), atlas.DirtyHigh());
    auto second = atlas.Add("second", Image(64, 100));
    const Box b = PixelBox(atlas, *second);
    EXPECT_EQ(atlas.DirtyLow(), b.y0);
    EXPECT_EQ(atlas.DirtyHigh(), b.y1 - 1);
    atlas.MarkUploaded();
    for (int i = 0; atlas.Height() == SpriteAtlas::Size; ++i)
        atlas.Add("row" + std::to_string(i), Image(SpriteAtlas::Size, 140));
    EXPECT_EQ(atlas.DirtyLow(), 0);
    EXPECT_EQ(atlas.DirtyHigh(), atlas.Height() - 1);
}

TEST(SpriteAtlasTest, NamedSpritesWaitToBePaintedAndUnknownNamesGiveNothing) {
    auto coin = Sprites::Get("Coin");
    ASSERT_TRUE(coin);
    EXPECT_EQ(Sprites::Get("Coin"), coin);
    EXPECT_GT(coin->PixelSize().x, 0);
    EXPECT_TRUE(coin->IsPainted());
    EXPECT_EQ(Sprites::Get("NoSuchSprite"), nullptr);
}

} // namespace

// Painting by blocks reads the distance once per block where the block lies wholly inside or
// outside: every pixel comes out as Fill's, for opaque and see-through colours, shapes whose
// distance changes by up to two pixels a pixel, odd image sizes and shapes that reach the edge.
TEST(SpriteAtlasTest, PaintingByBlocksGivesThePixelsOfPaintingEachPixel) {
    const Vec2 c(37.0f, 29.0f);
    const std::vector<Vec2> star = {{10, 5}, {70, 20}, {40, 60}, {35, 25}};
    const std::vector<std::function<float(Vec2)>> shapes = {
        [&](Vec2 p) { return glm::length(p - c) - 20.0f; },
        [&](Vec2 p) { return std::fabs(glm::length(p - c) - 18.0f) - 2.5f; },
        [&](Vec2 p) {
            return std::max(glm::length(p - c) - 25.0f, -(glm::length(p - c - Vec2(9, 6)) - 21.0f));
        },
        [&](Vec2 p) { return Paint::PolygonDistance(p, star); },
        [&](Vec2 p) { return 2.0f * (glm::length(p - c) - 30.0f); },
        [&](Vec2 p) {
            return Paint::RoundedBoxDistance(p, c, {60, 40}, 9);
        },
    };
    for (Color colour : {Color(1.0f, 0.5f, 0.0f, 1.0f), Color(0.2f, 0.9f, 0.4f, 0.6f)})
        for (size_t i = 0; i < shapes.size(); ++i) {
            Image blocks(75, 61, Color(0.1f, 0.2f, 0.3f, 0.5f)), each = blocks;
            Paint::FillByBlocks(blocks, colour, shapes[i]);
            Paint::Fill(each, colour, shapes[i]);
            EXPECT_EQ(blocks.pixels, each.pixels) << "shape " << i << ", alpha " << colour.a;
        }
}
