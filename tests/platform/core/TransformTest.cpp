// Cached answers of an object: the world matrix and its inverse follow every change of the
// object or of a parent, however few of its descendants were read since; GetComponent's
// remembered answers follow every added, destroyed or removed component.
#include "support/TestScene.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

class TransformTest : public Testing::SceneTest {};

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(TransformTest, TheCachedInverseFollowsEveryChangeOfTheObjectAndItsParents) {
    SceneObject& root = scene->CreateObject("Root");
    SceneObject& child = scene->CreateObject("Child", &root);
    child.SetLocalPosition(Vec3(1, 0, 0));
    Vec3 p(3, 4, 5);
    ExpectNear(child.InverseTransformPoint(p), Vec3(2, 4, 5));
    root.SetPosition(Vec3(0, 10, 0)); // a parent's move
    ExpectNear(child.InverseTransformPoint(p), Vec3(2, -6, 5));
    root.SetEulerAngles(Vec3(0, 90, 0)); // a parent's turn
    ExpectNear(child.TransformPoint(child.InverseTransformPoint(p)), p);
    child.SetLocalScale(Vec3(2, 1, 1)); // the object's own change
    ExpectNear(child.TransformPoint(child.InverseTransformPoint(p)), p);
    // Placing children in world space reads the parent's inverse once per child: each lands.
    for (int i = 0; i < 3; ++i) {
        SceneObject& c = scene->CreateObject("C", &child);
        c.SetPosition(Vec3(i, 1, 2));
        ExpectNear(c.Position(), Vec3(i, 1, 2));
    }
}

// Objects that nobody read since their parent last moved are not visited again when it moves,
// so every mix of read and unread objects must still see each later move.
TEST_F(TransformTest, EveryDescendantFollowsEachMoveWhicheverWereReadBetween) {
    // Root > A > B > C, and S beside B under A; each one unit right of its parent.
    constexpr int count = 5;
    const int parentOf[count] = {-1, 0, 1, 2, 1};
    auto below = [&](int i, int ancestor) {
        for (; i >= 0; i = parentOf[i])
            if (i == ancestor) return true;
        return false;
    };
    for (int readMask = 0; readMask < (1 << count); ++readMask)
        for (int first = 0; first < count; ++first)
            for (int second = 0; second < count; ++second) {
                SCOPED_TRACE("moved " + std::to_string(first) + ", read " + std::to_string(readMask) +
                             ", moved " + std::to_string(second));
                SceneObject* o[count] = {&scene->CreateObject("Root")};
                for (int i = 1; i < count; ++i)
                    o[i] = &scene->CreateObject("O", o[parentOf[i]]);
                Vec3 local[count];
                for (int i = 0; i < count; ++i)
                    o[i]->SetLocalPosition(local[i] = Vec3(1, 0, 0));
                auto check = [&](int i) {
                    Vec3 p(0.0f);
                    for (int j = i; j >= 0; j = parentOf[j])
                        p += local[j];
                    ExpectNear(o[i]->Position(), p);
                };
                auto move = [&](int i, float dy) {
                    local[i].y += dy;
                    o[i]->SetLocalPosition(local[i]);
                };
                for (int i = 0; i < count; ++i)
                    check(i);
                move(first, 1);
                uint64_t version[count] = {};
                for (int i = 0; i < count; ++i)
                    if (readMask & (1 << i)) {
                        check(i);
                        version[i] = o[i]->TransformVersion();
                    }
                move(second, 2);
                for (int i = 0; i < count; ++i) {
                    check(i);
                    if ((readMask & (1 << i)) && below(i, second))
                        EXPECT_NE(o[i]->TransformVersion(), version[i]);
                }
                scene->DestroyImmediate(*o[0]);
            }
}

struct Base : Component {};
struct Derived : Base {};
struct Other : Component {};
struct Unused : Component {};

TEST_F(TransformTest, RememberedComponentAnswersFollowAddsAndDestroys) {
    SceneObject& o = scene->CreateObject("O");
    EXPECT_EQ(o.GetComponent<Base>(), nullptr);
    Derived& d = o.AddComponent<Derived>();
    EXPECT_EQ(o.GetComponent<Base>(), &d);
    EXPECT_EQ(o.GetComponent<Derived>(), &d);
    EXPECT_EQ(o.GetComponent<Other>(), nullptr);
    Other& other = o.AddComponent<Other>();
    EXPECT_EQ(o.GetComponent<Other>(), &other);
    scene->Destroy(d); // asked: gone for GetComponent at once
    EXPECT_EQ(o.GetComponent<Base>(), nullptr);
    Frames(1);
    Base& b = o.AddComponent<Base>();
    EXPECT_EQ(o.GetComponent<Base>(), &b);
    EXPECT_EQ(o.GetComponent<Derived>(), nullptr);
    // More types asked than answers kept: every answer is still right.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(o.GetComponent<Base>(), &b);
        EXPECT_EQ(o.GetComponent<Derived>(), nullptr);
        EXPECT_EQ(o.GetComponent<Other>(), &other);
        EXPECT_EQ(o.GetComponent<Component>(), &other);
        EXPECT_EQ(o.GetComponent<Unused>(), nullptr);
    }
}

} // namespace
