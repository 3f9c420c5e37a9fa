// Cached answers of an object: the world matrix and its inverse follow every change of the
// object or of a parent; GetComponent's remembered answers follow every added, destroyed or
// removed component.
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
