// Text measuring and layout with the real fonts, the font search list's fallback, UI geometry
// (fills, clips, nine-slice, shine) and particle bursts.
#include "platform/core/Log.h"
#include "platform/render/Font.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextMesh.h"
#include "platform/render/UiDrawList.h"
#include "support/TestScene.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Measures and lays out text with real font files, turns recorded UI draw lists into vertices and
// batches, and steps particle bursts frame by frame. The UI cases record into a UiDrawList and
// read the geometry back through one helper, so they can check positions, packed parameters and
// clip rectangles as plain numbers. The particle cases share the UI fixture because they need its
// scene and its frame stepping.
class TextTest : public Testing::SceneTest {};

TEST_F(TextTest, TheGameFontsAreFoundOnTheSearchList) {
    for (auto face : {Font::Face::Regular, Font::Face::Bold, Font::Face::Icons}) {
        Font& f = Font::Get(face);
        EXPECT_TRUE(f.IsLoaded()) << Font::FileName(face);
    }
    EXPECT_TRUE(Font::Get(Font::Face::Icons).HasGlyph(0xF0D6)); // money icon
    EXPECT_TRUE(Font::Get(Font::Face::Bold).HasGlyph('$'));
}

TEST_F(TextTest, MeasuringScalesWithSizeAndTakesTheWidestLine) {
    Font& f = Font::Get(Font::Face::Bold);
    EXPECT_EQ(f.Measure("", 40), 0.0f);
    float w = f.Measure("$ 125", 40);
    EXPECT_GT(w, 40.0f);
    EXPECT_NEAR(f.Measure("$ 125", 80), 2 * w, 0.01f * w);
    EXPECT_LT(f.Measure("iii", 40), f.Measure("WWW", 40));
    // The wide line comes first here and last in the next check, so neither measuring just the
    // first line nor just the last would pass both.
    EXPECT_NEAR(f.Measure("$ 125\nab", 40), w, 1e-3f);
    EXPECT_NEAR(f.Measure("ab\n$ 125", 40), w, 1e-3f);
    // Line height covers ascent and descent.
    EXPECT_GE(f.LineHeight(40), f.Ascent(40) + f.Descent(40) - 1e-3f);
    // The font size is the height from ascent to descent, so size 40 gives about 40 units.
    EXPECT_NEAR(f.Ascent(40) + f.Descent(40), 40, 0.5f);
}

TEST_F(TextTest, LayoutWrapsAtSpacesAndAligns) {
    Font& f = Font::Get(Font::Face::Regular);
    float word = f.Measure("Tap", 30);
    Font::Layout layout;
    // A limit of 2.2 times "Tap" has room for more than one word but not for the whole text, so
    // one break is expected.
    f.LayoutText("Tap to play", 30, Font::Align::Left, word * 2.2f, layout);
    ASSERT_EQ(layout.lineWidths.size(), 2u);
    EXPECT_LE(layout.lineWidths[0], word * 2.2f);
    EXPECT_NEAR(layout.size.y, 2 * layout.lineHeight, 1e-3f);
    // Quads of the second line sit one line lower.
    float lowest = 0;
    // Y grows upwards and the text runs down from 0, so the second line's quads have the lowest
    // p0.y.
    for (auto& q : layout.quads)
        lowest = std::min(lowest, q.p0.y);
    EXPECT_LT(lowest, -layout.lineHeight);

    Font::Layout centred, right;
    f.LayoutText("ab\nabcd", 30, Font::Align::Center, 0, centred);
    f.LayoutText("ab\nabcd", 30, Font::Align::Right, 0, right);
    float firstX = centred.quads.front().p0.x, rightX = right.quads.front().p0.x;
    float gap = centred.lineWidths[1] - centred.lineWidths[0];
    // In a block as wide as "abcd", the short line is inset by half the gap when centred and by
    // the whole gap when right-aligned. With widths 30 and 50 that is 10 against 20, so the first
    // quads lie half a gap apart.
    EXPECT_NEAR(rightX - firstX, gap * 0.5f, 0.5f);
}

TEST_F(TextTest, IconsAndDigitsMixInOneString) {
    Font& f = Font::Get(Font::Face::Bold);
    Font::Layout layout;
    f.LayoutText("\xEF\x83\x96 5", 40, Font::Align::Left, 0, layout); // U+F0D6, space, 5
    EXPECT_EQ(layout.quads.size(), 2u);                               // the space draws nothing
    // The quad count alone would pass for an icon that takes up no room; this shows that it also
    // adds width.
    EXPECT_GT(f.Measure("\xEF\x83\x96 5", 40), f.Measure(" 5", 40));
}

TEST_F(TextTest, MalformedUtf8ReadsAsReplacementCharacters) {
    // C3 opens a two-byte sequence but "(" cannot continue it, so C3 alone becomes U+FFFD and "("
    // is still read as itself. E2 82 AC is a complete U+20AC. F0 opens a four-byte sequence that
    // the string's end cuts off, which gives one more U+FFFD.
    auto cps = Font::DecodeUtf8("a\xC3(\xE2\x82\xAC\xF0");
    ASSERT_EQ(cps.size(), 5u);
    EXPECT_EQ(cps[0], 'a');
    EXPECT_EQ(cps[1], 0xFFFDu);
    EXPECT_EQ(cps[2], '(');
    EXPECT_EQ(cps[3], 0x20ACu);
    EXPECT_EQ(cps[4], 0xFFFDu);
}

TEST_F(TextTest, AMissingFontLogsOnceAndStillMeasures) {
    LogCapture log;
    // The capture is already running, so the error from the failed font load is counted.
    Font::SetSearchPaths({"/nonexistent/fonts"});
    Font& f = Font::Get(Font::Face::Bold);
    EXPECT_FALSE(f.IsLoaded());
    // A missing font still gives a width above zero, so code that sizes things by their text does
    // not collapse to nothing, though no quads are made.
    EXPECT_GT(f.Measure("123", 20), 0);
    Font::Layout layout;
    f.LayoutText("123", 20, Font::Align::Left, 0, layout);
    EXPECT_TRUE(layout.quads.empty());
    // Asking for the face and measuring again would raise the count to 2 if the error were logged
    // on each use.
    Font::Get(Font::Face::Bold).Measure("more", 20);
    EXPECT_EQ(log.Count(Log::Level::Error, "Comfortaa-Bold.ttf not found in [/nonexistent/fonts]"), 1);
}

TEST_F(TextTest, TextMeshBoundsFollowAnchorAndObject) {
    SceneObject& o = scene->CreateObject("Label");
    o.SetPosition(Vec3(0, 2, 0));
    auto& t = o.AddComponent<TextMesh>();
    t.text = "$ 25";
    t.characterSize = 0.5f;
    // No frame has run: the bounds are worked out from the fields when asked for, which is why the
    // changes below show at once.
    Bounds b = t.GetBounds();
    EXPECT_NEAR(b.Center().x, 0, 1e-3f);
    EXPECT_NEAR(b.Center().y, 2, 1e-3f);
    EXPECT_NEAR(b.Size().x, Font::Get(Font::Face::Bold).Measure("$ 25", 0.5f), 1e-4f);
    // Left alignment starts the text at the object's x and the bottom anchor rests it on the
    // object's y, so the lower left corner becomes (0, 2).
    t.alignment = TextMesh::Alignment::Left;
    t.anchor = TextMesh::Anchor::Bottom;
    b = t.GetBounds();
    EXPECT_NEAR(b.min.x, 0, 1e-4f);
    EXPECT_NEAR(b.min.y, 2, 1e-4f);
}

// ---------------------------------------------------------------- UI geometry

class UiTest : public Testing::SceneTest {
protected:
    // Starts from empty geometry on each call, so the vertex and batch counts belong to the given
    // list alone.
    UiGeometry Build(const UiDrawList& list) {
        UiGeometry g;
        BuildUiGeometry(list, g);
        return g;
    }
};

TEST_F(UiTest, RoundedRectWithShadowDrawsTheShadowFirstAndLarger) {
    UiDrawList list;
    UiDrawList::Shadow shadow;
    shadow.offset = Vec2(0, -10);
    shadow.blur = 20;
    list.RoundedRect({100, 100, 200, 80}, 24, Rgb(0xFFFFFF), &shadow);
    UiGeometry g = Build(list);
    // Shadow and rectangle are one quad each: 2 * 4 vertices and 2 * 6 indices, in a single batch.
    // The shadow has to come first so that the rectangle covers it.
    ASSERT_EQ(g.vertices.size(), 8u);
    ASSERT_EQ(g.batches.size(), 1u);
    EXPECT_EQ(g.batches[0].indexCount, 12u);
    // The shadow's quad is the rectangle moved by the offset and grown by the blur on each side: x
    // is 100 + 0 - 20 = 80 and y is 100 - 10 - 20 = 70.
    EXPECT_FLOAT_EQ(g.vertices[0].position.x, 100 - 20);
    EXPECT_FLOAT_EQ(g.vertices[0].position.y, 100 - 10 - 20);
    EXPECT_FLOAT_EQ(g.vertices[0].params.w, 24);  // corner radius
    EXPECT_FLOAT_EQ(g.vertices[4].params.y, 100); // half width
    EXPECT_EQ(g.vertices[4].color, PackColor(Color(1)));
}

TEST_F(UiTest, FillsCutTheQuadOrPassTheRadialAmount) {
    auto coin = Sprites::Get("Coin");
    ASSERT_TRUE(coin);
    // The expected corners are for a 100 by 100 image, so a quarter filled from the right keeps x
    // from 75 to 100. An amount of zero gives no quad. A radial fill keeps the whole quad and
    // passes its amount in the vertex params instead.
    struct Case {
        UiDrawList::FillMethod fill;
        UiDrawList::FillOrigin origin;
        float amount;
        float x0, x1, y0, y1;
        size_t vertices;
    } cases[] = {
        {UiDrawList::FillMethod::Horizontal, UiDrawList::FillOrigin::Left, 0.25f, 0, 25, 0, 100, 4},
        {UiDrawList::FillMethod::Horizontal, UiDrawList::FillOrigin::Right, 0.25f, 75, 100, 0, 100, 4},
        {UiDrawList::FillMethod::Vertical, UiDrawList::FillOrigin::Bottom, 0.5f, 0, 100, 0, 50, 4},
        {UiDrawList::FillMethod::Horizontal, UiDrawList::FillOrigin::Left, 0.0f, 0, 0, 0, 0, 0},
        {UiDrawList::FillMethod::Radial360, UiDrawList::FillOrigin::Top, 0.3f, 0, 100, 0, 100, 4},
    };
    for (const Case& c : cases) {
        UiDrawList list;
        UiDrawList::ImageOptions o;
        o.fill = c.fill;
        o.origin = c.origin;
        o.fillAmount = c.amount;
        list.Image({0, 0, 100, 100}, coin, Color(1), o);
        UiGeometry g = Build(list);
        ASSERT_EQ(g.vertices.size(), c.vertices);
        if (c.vertices == 0) continue;
        // Vertices 0 and 2 are opposite corners, lower left and upper right, so these two give the
        // whole rectangle.
        EXPECT_FLOAT_EQ(g.vertices[0].position.x, c.x0);
        EXPECT_FLOAT_EQ(g.vertices[2].position.x, c.x1);
        EXPECT_FLOAT_EQ(g.vertices[0].position.y, c.y0);
        EXPECT_FLOAT_EQ(g.vertices[2].position.y, c.y1);
        // The cut quad shows the matching part of the sprite.
        EXPECT_NEAR(g.vertices[2].uv.x, Lerp(coin->Uv0().x, coin->Uv1().x, c.x1 / 100), 1e-5f);
        if (c.fill == UiDrawList::FillMethod::Radial360) {
            EXPECT_FLOAT_EQ(g.vertices[0].params.y, 1);
            EXPECT_FLOAT_EQ(g.vertices[0].params.z, 0.3f);
            EXPECT_FLOAT_EQ(g.vertices[0].params.w, 2 + 4) << "the shader's code of the top side, clockwise";
        }
    }
}

TEST_F(UiTest, NineSlicedPanelsKeepTheirCorners) {
    auto panel = Sprites::Get("RoundedPanel");
    ASSERT_TRUE(panel);
    UiDrawList list;
    list.Image({0, 0, 400, 200}, panel, Color(1));
    UiGeometry g = Build(list);
    // Nine slices of four vertices each.
    ASSERT_EQ(g.vertices.size(), 36u);
    // First slice: the bottom-left corner, border pixels wide.
    EXPECT_FLOAT_EQ(g.vertices[2].position.x, panel->Border().x);
    // The panel starts at (0, 0), so the first slice's far corner equals the border itself,
    // however large the panel is.
    EXPECT_FLOAT_EQ(g.vertices[2].position.y, panel->Border().y);
}

TEST_F(UiTest, ShineMaterialParametersReachTheVertices) {
    auto m = std::make_shared<Material>();
    m->SetFloat("_ShineLocation", 0.4f);
    m->SetFloat("_ShineWidth", 0.1f);
    m->SetFloat("_ShinePower", 0.5f);
    m->SetColor("_ShineColor", Color(1, 1, 0, 1));
    UiDrawList list;
    UiDrawList::ImageOptions o;
    o.material = m;
    // A null sprite still gives a quad, and the material's shine values travel in its vertices.
    list.Image({0, 0, 50, 50}, nullptr, Color(1), o);
    UiGeometry g = Build(list);
    ASSERT_EQ(g.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(g.vertices[0].extra.x, 0.4f);
    EXPECT_FLOAT_EQ(g.vertices[0].extra.w, 1.0f);
    EXPECT_EQ(g.vertices[0].color2, PackColor(Color(1, 1, 0, 1)));
}

TEST_F(UiTest, ClipsSplitBatchesAndIntersect) {
    UiDrawList list;
    list.RoundedRect({0, 0, 10, 10}, 2, Color(1));
    list.PushClip({0, 0, 100, 100});
    // Nested clips intersect: 0 to 100 and 50 to 150 leave 50 to 100, hence the width of 50 below.
    list.PushClip({50, 50, 100, 100});
    list.RoundedRect({60, 60, 10, 10}, 2, Color(1));
    list.PopClip();
    list.PopClip();
    list.PopClip(); // unmatched: ignored
    list.RoundedRect({0, 0, 10, 10}, 2, Color(1));
    UiGeometry g = Build(list);
    // The first and last rectangles are both unclipped but stay in separate batches, which keeps
    // the drawing order around the clipped one.
    ASSERT_EQ(g.batches.size(), 3u);
    EXPECT_FALSE(g.batches[0].clipped);
    ASSERT_TRUE(g.batches[1].clipped);
    EXPECT_FLOAT_EQ(g.batches[1].clip.x, 50);
    EXPECT_FLOAT_EQ(g.batches[1].clip.width, 50);
    EXPECT_FALSE(g.batches[2].clipped);
}

TEST_F(UiTest, TextCentresInItsRect) {
    UiDrawList list;
    UiDrawList::TextStyle style;
    // Only the size is set, so the centring under test comes from the style's defaults.
    style.size = 60;
    list.Text({0, 0, 1000, 200}, "88", style);
    UiGeometry g = Build(list);
    ASSERT_EQ(g.vertices.size(), 8u);
    float lo = 1e9f, hi = -1e9f;
    for (auto& v : g.vertices)
        lo = std::min(lo, v.position.x), hi = std::max(hi, v.position.x);
    EXPECT_NEAR((lo + hi) * 0.5f, 500, 3);
    EXPECT_FLOAT_EQ(g.vertices[0].params.x, 2);
}

// ---------------------------------------------------------------- particles

// A burst of 50 that rises straight up at 10 and lives one second.
ParticleSystem& AddConfetti(SceneObject& o) {
    // With spread, radius, drag and the random parts at zero, the particles share one path, so a
    // single formula can check them.
    auto& p = o.AddComponent<ParticleSystem>();
    p.emissionCount = 50;
    p.lifetime = 1;
    p.lifetimeRandom = 0;
    p.spreadAngle = 0;
    p.shapeRadius = 0;
    p.drag = 0;
    p.startSpeed = 10;
    p.speedRandom = 0;
    return p;
}

TEST_F(UiTest, ConfettiBurstsRisesFallsAndRunsOut) {
    SceneObject& o = scene->CreateObject("Confetti");
    auto& p = AddConfetti(o);
    EXPECT_FALSE(p.IsPlaying());
    p.Play();
    EXPECT_TRUE(p.IsPlaying());
    // Play emits the burst at once; no frame has run yet.
    EXPECT_EQ(p.ParticleCount(), 50);
    // The expected height is 10 * 0.5 - 0.5 * 9.8 * 0.25 = 3.775; the tolerance leaves room for
    // moving in steps.
    Frames(30); // half a second: up at 10 - 9.8 t
    for (auto& q : p.Particles())
        EXPECT_NEAR(q.position.y, 10 * 0.5f - 0.5f * 9.8f * 0.25f, 0.1f);
    // Together that is 70 frames, or about 1.17 seconds at 60 a second, past the lifetime of one
    // second.
    Frames(40);
    EXPECT_EQ(p.ParticleCount(), 0);
    EXPECT_FALSE(p.IsPlaying());
    // The limit cuts the burst of 50 down to 20.
    p.maxParticles = 20;
    p.Play();
    EXPECT_EQ(p.ParticleCount(), 20);
    p.Stop();
    EXPECT_TRUE(p.IsPlaying()); // live particles finish
    EXPECT_FALSE(p.IsEmitting());
}

TEST_F(UiTest, ARunOutSystemSleepsUntilItPlaysOrEmitsAgain) {
    // Each pass uses a new object, so Play and Emit each have to wake a sleeping system on their
    // own.
    for (bool byPlay : {true, false}) {
        SCOPED_TRACE(byPlay ? "Play" : "Emit");
        SceneObject& o = scene->CreateObject("Confetti");
        auto& p = AddConfetti(o);
        p.Play();
        Frames(70);
        ASSERT_FALSE(p.IsPlaying());
        Frames(10); // run out: the frames pass it over
        if (byPlay)
            p.Play();
        else
            p.Emit(50);
        // The height would be wrong if the idle frames counted towards the new burst, or if the
        // system stayed asleep.
        Frames(30); // the new burst moves as the first did
        ASSERT_EQ(p.ParticleCount(), 50);
        for (auto& q : p.Particles())
            EXPECT_NEAR(q.position.y, 10 * 0.5f - 0.5f * 9.8f * 0.25f, 0.1f);
        Frames(40);
        EXPECT_EQ(p.ParticleCount(), 0);
        // Destroys the object at once, so the references to it and its particles must not be used
        // after this.
        scene->DestroyImmediate(o);
    }
}

} // namespace
