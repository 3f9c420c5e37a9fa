// Trigger contacts: exact enter/exit counts, enabling rules, bodies, order, the layer matrix.
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "support/TestScene.h"

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Writes every contact it hears as "<object> enter|exit <other object>".
class Recorder : public Component {
public:
    // Has to be set before the first contact, since the handlers use it unchecked. Listen does
    // this for the fixtures.
    std::vector<std::string>* log = nullptr;
    // Optional hook that runs after the line is written, so a contact is logged even when the hook
    // disables or destroys one of the objects.
    std::function<void(Collider&)> onEnter;
    void OnTriggerEnter(Collider& other) override {
        log->push_back(GetObject().Name() + " enter " + other.GetObject().Name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider& other) override {
        log->push_back(GetObject().Name() + " exit " + other.GetObject().Name());
    }
};

using Lines = std::vector<std::string>;

class ContactsTest : public Testing::SceneTest {
protected:
    // The list order gives the layer numbers used below: CollectableItem is 1, Player 2 and
    // Obstacle 3. Objects start on layer 0.
    void SetUp() override {
        SceneTest::SetUp();
        Layers::Set({"Default", "CollectableItem", "Player", "Obstacle"});
    }
    SceneObject& Object(const std::string& name, Vec3 position, SceneObject* parent = nullptr) {
        SceneObject& o = scene->CreateObject(name, parent);
        o.SetPosition(position);
        return o;
    }
    SphereCollider& Sphere(const std::string& name, Vec3 position, float radius = 0.5f,
                           SceneObject* parent = nullptr) {
        auto& c = Object(name, position, parent).AddComponent<SphereCollider>();
        c.radius = radius;
        return c;
    }
    BoxCollider& Box(const std::string& name, Vec3 position, Vec3 size, SceneObject* parent = nullptr) {
        auto& c = Object(name, position, parent).AddComponent<BoxCollider>();
        c.size = size;
        return c;
    }
    // Each call adds one more recorder, so an object listened to twice would log every contact
    // twice. All recorders write to the same log, which therefore shows the delivery order across
    // objects.
    Recorder& Listen(SceneObject& o) {
        auto& r = o.AddComponent<Recorder>();
        r.log = &log;
        return r;
    }
    Recorder& Listen(Component& c) { return Listen(c.GetObject()); }
    // Compares whole lines, so "Gate enter Cup" does not count "Gate enter Cup2".
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
    // The lines heard by one object, in order.
    Lines HeardBy(const std::string& name) const {
        // The search is for the name plus a space, at the start of the line only. Asking for "Cup"
        // leaves out the lines of "Cup2" and those where Cup is the other object.
        Lines out;
        for (auto& l : log)
            if (l.rfind(name + " ", 0) == 0) out.push_back(l);
        return out;
    }

    Lines log;
};

// A runner body carrying a stack of cups along +z through a gate.
class StackThroughGate : public ContactsTest {
protected:
    void SetUp() override {
        ContactsTest::SetUp();
        runner = &Object("Runner", {0, 0, 0});
        runner->AddComponent<PhysicsBody>();
        Listen(*runner);
        // The cups sit at z = 1, 2.25 and 3.5 ahead of the runner. With radius 0.4 neighbours are
        // 0.45 apart, so they never overlap.
        for (int i = 0; i < 3; ++i) {
            auto& cup = Sphere("Cup" + std::to_string(i), {0, 0.5f, 1.0f + i * 1.25f}, 0.4f, runner);
            cup.GetObject().SetLayer(1);
            Listen(cup);
        }
        // The gate covers z from 9.9 to 10.1, so a cup touches it while its centre lies between
        // about 9.5 and 10.5.
        gate = &Box("Gate", {0, 0, 10}, {6, 4, 0.2f});
        gate->GetObject().SetLayer(3);
        Listen(*gate);
    }
    // Moves the runner in steps of 0.1 to z.
    void RunTo(float z) {
        // The margin absorbs the rounding that repeated steps of 0.1 build up; without it the loop
        // could take one step too many. A cup is in reach of the gate for about 1.0 of travel, so
        // a step of 0.1 cannot jump over it.
        while (runner->Position().z < z - 1e-4f) {
            runner->SetPosition(runner->Position() + Vec3(0, 0, 0.1f));
            Frames(1);
        }
        while (runner->Position().z > z + 1e-4f) {
            runner->SetPosition(runner->Position() - Vec3(0, 0, 0.1f));
            Frames(1);
        }
    }
    SceneObject* runner = nullptr;
    BoxCollider* gate = nullptr;
};

TEST_F(StackThroughGate, OnePassGivesOneEnterPerCupToEveryListener) {
    // At 15 even the nearest cup, at z = 16, is far past the gate, so every contact has ended.
    RunTo(15);
    for (int i = 0; i < 3; ++i) {
        std::string cup = "Cup" + std::to_string(i);
        EXPECT_EQ(Count("Gate enter " + cup), 1) << cup;
        EXPECT_EQ(Count("Gate exit " + cup), 1) << cup;
        EXPECT_EQ(Count(cup + " enter Gate"), 1) << cup;
    }
    // The body hears the contacts of every cup below it.
    EXPECT_EQ(Count("Runner enter Gate"), 3);
    EXPECT_EQ(Count("Runner exit Gate"), 3);
    // Nothing else: cups of one body never meet each other, though neighbours nearly touch.
    EXPECT_EQ(log.size(), 18u);
}

TEST_F(StackThroughGate, LeavingAndReenteringGivesTwoEnters) {
    // Cup2 is then at z = 10, inside the gate. Cup1 is at 8.75 and reaches only 9.15, short of the
    // gate's near face at 9.9.
    RunTo(6.5f); // the farthest cup (3.5 ahead) is in the gate, the others are not yet
    ASSERT_EQ(Count("Gate enter Cup2"), 1);
    ASSERT_EQ(Count("Gate enter Cup1"), 0);
    RunTo(3);
    EXPECT_EQ(Count("Gate exit Cup2"), 1);
    RunTo(6.5f);
    EXPECT_EQ(Count("Gate enter Cup2"), 2);
    EXPECT_EQ(Count("Gate exit Cup2"), 1);
}

TEST_F(ContactsTest, CupJoiningAndLeavingABodyChangesWhoHears) {
    SceneObject& runner = Object("Runner", {0, 0, 0});
    runner.AddComponent<PhysicsBody>();
    Listen(runner);
    auto& cup = Sphere("Cup", {0, 0, 20});
    Listen(Box("Gate", {0, 0, 10}, {4, 4, 0.2f}));
    Frames(1);
    // Joins the stack (under the body) and passes the gate: the body hears it.
    cup.GetObject().SetParent(&runner);
    cup.GetObject().SetPosition({0, 0, 10});
    Frames(1);
    EXPECT_EQ(Count("Runner enter Gate"), 1);
    EXPECT_EQ(Count("Gate enter Cup"), 1);
    // Knocked off inside the gate: the contact goes on, the body no longer hears it.
    cup.GetObject().SetParent(nullptr);
    // This frame runs with the cup still inside the gate but free of the body, so a contact
    // wrongly restarted by the change of parent would show as a third enter below.
    Frames(1);
    cup.GetObject().SetPosition({0, 0, 20});
    Frames(1);
    cup.GetObject().SetPosition({0, 0, 10});
    Frames(1);
    EXPECT_EQ(Count("Gate exit Cup"), 1);
    EXPECT_EQ(Count("Gate enter Cup"), 2);
    // The runner gets no exit line: the cup had left the body before it left the gate, and who
    // hears is decided when the event is delivered.
    EXPECT_EQ(HeardBy("Runner"), (Lines{"Runner enter Gate"}));
}

TEST_F(ContactsTest, ABodyFarAboveItsCollidersHearsThemUntilTheirBranchLeaves) {
    // Deeper than a collider remembers its way up to the body: it walks the way on every ask.
    SceneObject& runner = Object("Runner", {0, 0, 0});
    runner.AddComponent<PhysicsBody>();
    Listen(runner);
    SceneObject* holder = &runner;
    std::vector<SceneObject*> holders;
    // Each holder becomes the parent of the next, so the cups hang 13 levels below the runner.
    for (int i = 0; i < 12; ++i)
        holders.push_back(holder = &Object("Holder", {0, 0, 0}, holder));
    auto& cup = Sphere("Cup", {0, 0, 10}, 0.5f, holder);
    Listen(cup.GetObject());
    // 0.8 from Cup with radii adding up to 1.0, so the two do overlap and only the shared body
    // keeps them apart. Its near edge at 10.3 clears the gate, which keeps the runner at one line.
    Sphere("Cup2", {0, 0, 10.8f}, 0.5f, holder); // the same body: no contact with Cup
    Listen(Box("Gate", {0, 0, 10}, {4, 4, 0.2f}));
    Frames(1);
    EXPECT_EQ(HeardBy("Runner"), (Lines{"Runner enter Gate"}));
    EXPECT_EQ(HeardBy("Cup"), (Lines{"Cup enter Gate"}));
    // The branch halfway up leaves the runner: the cups are no body's, and meet each other.
    holders[5]->SetParent(nullptr);
    // Moving out and back ends the old gate contact and makes a new one, which shows that the
    // runner hears neither the exit nor the second enter.
    cup.GetObject().SetPosition({0, 0, 20});
    Frames(1);
    cup.GetObject().SetPosition({0, 0, 10});
    Frames(1);
    EXPECT_EQ(HeardBy("Runner"), (Lines{"Runner enter Gate"}));
    EXPECT_EQ(Count("Gate enter Cup"), 2);
    EXPECT_EQ(Count("Cup enter Cup2"), 1);
    EXPECT_EQ(cup.AttachedBody(), nullptr);
}

TEST_F(ContactsTest, PairThatBecomesOneBodyDropsWithoutAnExit) {
    SceneObject& body = Object("Body", {0, 0, 0});
    body.AddComponent<PhysicsBody>();
    auto& collector = Sphere("Collector", {0, 0, 0}, 1, &body);
    auto& cup = Sphere("Cup", {0, 0, 1}, 0.5f);
    Listen(collector);
    Listen(cup);
    Frames(1);
    EXPECT_EQ(log, (Lines{"Collector enter Cup", "Cup enter Collector"}));
    // The spheres still overlap after this, so the pair ends because both colliders now belong to
    // one body and not because they moved apart. Such a drop is silent.
    cup.GetObject().SetParent(&body);
    Frames(2);
    EXPECT_EQ(log.size(), 2u);
}

// ---------------------------------------------------------------- taking part

TEST_F(ContactsTest, DisabledOrInactiveCollidersTakePartInNothing) {
    auto& gate = Box("Gate", {0, 0, 0}, {2, 2, 2});
    auto& cup = Sphere("Cup", {0, 0, 5});
    Listen(gate);
    Listen(cup);
    Frames(1);
    // The cup is switched off while it is clear of the gate and then moved inside, so there is no
    // earlier contact that could be dropped.
    cup.SetEnabled(false);
    cup.GetObject().SetPosition({0, 0, 0});
    Frames(2);
    // The roles swap: now the gate's object is inactive and the cup's collider is on. Either side
    // alone is enough to prevent the contact.
    gate.GetObject().SetActive(false);
    cup.SetEnabled(true);
    Frames(2);
    EXPECT_TRUE(log.empty());
    // An empty log could also hide a contact that is held but not reported, so the world's own
    // count is checked too.
    EXPECT_EQ(scene->GetModule<PhysicsWorld>().ContactCount(), 0u);
    // Activated while overlapping: an enter.
    gate.GetObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(log, (Lines{"Gate enter Cup", "Cup enter Gate"}));
}

TEST_F(ContactsTest, SwitchedOffWhileOverlappingDropsSilentlyAndReentersWhenBackOn) {
    auto& gate = Box("Gate", {0, 0, 0}, {2, 2, 2});
    auto& cup = Sphere("Cup", {0, 0, 0});
    Listen(gate);
    Frames(1);
    ASSERT_EQ(HeardBy("Gate"), (Lines{"Gate enter Cup"}));
    struct Step {
        const char* what;
        std::function<void()> off, on;
    };
    // Each step switches the cup off and on in a different way while it stays inside the gate. The
    // fixture's frame after each half lets the world notice the change.
    std::vector<Step> steps{
        {"collider", [&] { cup.SetEnabled(false); }, [&] { cup.SetEnabled(true); }},
        {"object", [&] { cup.GetObject().SetActive(false); }, [&] { cup.GetObject().SetActive(true); }},
        // Off and on again between two steps still counts as a new contact.
        {"blink", [&] { cup.SetEnabled(false), cup.SetEnabled(true); }, [] {}},
    };
    // Starts at the first enter above and grows by one per step. For "blink" the new enter comes
    // in the first of the two frames, and the second must not add another.
    int enters = 1;
    for (auto& s : steps) {
        s.off();
        Frames(1);
        s.on();
        Frames(1);
        ++enters;
        EXPECT_EQ(Count("Gate enter Cup"), enters) << s.what;
        EXPECT_EQ(Count("Gate exit Cup"), 0) << s.what;
    }
}

TEST_F(ContactsTest, DisablingInsideAHandlerStopsLaterContactsThatFrame) {
    // A hand takes one cup: the first contact switches its collider off.
    auto& hand = Box("Hand", {0, 0, 0}, {2, 2, 2});
    auto& handRecorder = Listen(hand);
    // The line for CupA is already written when this runs. From then on the hand is off, so its
    // second recorder, CupB's contact and any exit are all suppressed.
    handRecorder.onEnter = [&](Collider&) { hand.SetEnabled(false); };
    Listen(hand); // a second listener on the hand hears nothing once the collider is off
    Sphere("CupA", {0, 0, 0.5f});
    Sphere("CupB", {0, 0, -0.5f});
    Frames(1);
    EXPECT_EQ(log, (Lines{"Hand enter CupA"}));
    Frames(3);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ContactsTest, DestroyRequestedInAHandlerStopsItsLaterContacts) {
    auto& bomb = Sphere("Bomb", {0, 0, 0}, 1);
    Listen(bomb).onEnter = [&](Collider& other) {
        // The name check spares B, whose contact with the bomb comes later in the same frame and
        // must still reach both sides.
        if (other.GetObject().Name() == "A") scene->Destroy(other.GetObject());
    };
    Listen(Sphere("A", {0, 0, 0.5f}));
    Listen(Sphere("B", {0, 0, -0.5f}));
    Frames(1);
    // A's object is destroyed by the first handler: it hears nothing, B is unaffected.
    EXPECT_EQ(log, (Lines{"Bomb enter A", "Bomb enter B", "B enter Bomb"}));
    Frames(2);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(ContactsTest, ContactsAreDeliveredInSequenceOrderExitsFirst) {
    // Made in one order, placed in another: delivery follows the colliders' sequence ids.
    auto& c = Sphere("C", {20, 0, 0});
    auto& a = Sphere("A", {0, 0, 0});
    auto& b = Sphere("B", {10, 0, 0});
    auto& probe = Sphere("Probe", {0, 0, 0}, 0.1f);
    for (Component* x : std::initializer_list<Component*>{&a, &b, &c, &probe})
        Listen(*x);
    Frames(1);
    // Removes the enters between A and Probe, which begin at the same place. Only the lines of the
    // next frame are compared.
    log.clear();
    // All three gain a contact with one big sphere; the probe loses its contact with A.
    probe.GetObject().SetPosition({-50, 0, 0});
    // Big spans x from 0 to 20, with A and C centred on its edges, so it overlaps all three at
    // once.
    auto& big = Sphere("Big", {10, 0, 0}, 10);
    Listen(big);
    Frames(1);
    // Exits come before enters. Within each group pairs follow the lower sequence id, and in each
    // pair the collider with the lower id hears first.
    EXPECT_EQ(log, (Lines{"A exit Probe", "Probe exit A", "C enter Big", "Big enter C", "A enter Big",
                          "Big enter A", "B enter Big", "Big enter B"}));
}

// The contacts reported over many frames of random motion (small steps and jumps, the stack
// moving as one) always equal a brute-force check of every pair.
TEST_F(ContactsTest, ReportedContactsMatchBruteForceUnderRandomMotion) {
    // The fixed seed repeats the same motion on every run with the same standard library, so a
    // failing frame can be found again.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-12, 12), size(0.2f, 2.5f), step(-0.4f, 0.4f), angle(0, 360);
    std::set<std::pair<Collider*, Collider*>> reported;
    // Both colliders of a pair hear an event, but only the one with the lower sequence id records
    // it, so a pair is stored once. The insert and erase results catch a second enter or an exit
    // without an enter. This bookkeeping relies on no collider being disabled or given a new
    // parent during the run, as those contacts drop without an exit.
    class PairRecorder : public Component {
    public:
        std::set<std::pair<Collider*, Collider*>>* reported = nullptr;
        Collider* self = nullptr;
        void OnTriggerEnter(Collider& other) override {
            if (self->SequenceId() < other.SequenceId()) {
                EXPECT_TRUE(reported->insert({self, &other}).second);
            }
        }
        void OnTriggerExit(Collider& other) override {
            if (self->SequenceId() < other.SequenceId()) {
                EXPECT_EQ(reported->erase({self, &other}), 1u);
            }
        }
    };
    SceneObject& body = Object("Body", {0, 0, 0});
    body.AddComponent<PhysicsBody>();
    std::vector<Collider*> all;
    for (int i = 0; i < 90; ++i) {
        SceneObject* parent = i % 3 == 0 ? &body : nullptr;
        // Height is squeezed to a range of about 3.6 up and down, which packs the shapes closer
        // and gives more overlaps.
        SceneObject& o = Object("C" + std::to_string(i), {pos(rng), pos(rng) * 0.3f, pos(rng)}, parent);
        o.SetEulerAngles({angle(rng), angle(rng), angle(rng)});
        Collider* c = nullptr;
        // Colliders 0, 3, 6 and so on are the 30 boxes under the body. The rest are free spheres
        // and capsules.
        if (i % 3 == 0) {
            auto& b = o.AddComponent<BoxCollider>();
            b.size = {size(rng), size(rng), size(rng)};
            c = &b;
        } else if (i % 3 == 1) {
            auto& sp = o.AddComponent<SphereCollider>();
            sp.radius = size(rng) * 0.5f;
            c = &sp;
        } else {
            auto& cap = o.AddComponent<CapsuleCollider>();
            cap.radius = size(rng) * 0.3f;
            cap.height = size(rng) * 2;
            c = &cap;
        }
        auto& r = o.AddComponent<PairRecorder>();
        r.reported = &reported;
        r.self = c;
        all.push_back(c);
    }
    for (int frame = 0; frame < 200; ++frame) {
        for (Collider* c : all) {
            // Any non-zero remainder skips the collider, so about one in four moves in a frame.
            // The resting ones check that old contacts are kept without new events.
            if (rng() % 4) continue;
            SceneObject& o = c->GetObject();
            // About 49 of 50 moves are small steps. The rest are jumps to a random place, which
            // can end and begin many contacts at once.
            Vec3 to = rng() % 50 ? o.Position() + Vec3(step(rng), step(rng), step(rng))
                                 : Vec3(pos(rng), pos(rng) * 0.3f, pos(rng));
            // The clamp keeps the random walk from spreading the colliders so far that they stop
            // meeting.
            o.SetPosition(glm::clamp(to, Vec3(-14), Vec3(14)));
        }
        // Moves all 30 boxes through their parent, including those whose own position was not
        // touched in this frame.
        body.SetPosition(Vec3(std::sin(frame * 0.05f) * 6, 0, std::cos(frame * 0.03f) * 6));
        Frames(1);
        std::set<std::pair<Collider*, Collider*>> expected;
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) {
                // Colliders were created in list order, so a has the lower sequence id, and the
                // pair is stored the same way round as in the recorder.
                Collider *a = all[i], *b = all[j];
                // The first test matters: two free colliders both have a null body, and comparing
                // only for equality would skip them as if they shared one.
                if (a->AttachedBody() && a->AttachedBody() == b->AttachedBody()) continue;
                if (Shapes::Overlap(a->GetWorldShape(), b->GetWorldShape())) expected.insert({a, b});
            }
        ASSERT_EQ(reported, expected) << "frame " << frame;
    }
    // Guards against a run that matches only because nothing touches: the last frame must still
    // hold more than five contacts.
    EXPECT_GT(reported.size(), 5u);
}

// ---------------------------------------------------------------- layer matrix

TEST_F(ContactsTest, LayerMatrixDecidesWhichLayersMeet) {
    // The cup overlaps both other spheres at a distance of 0.5. The wall stays on layer 0 and
    // serves as the control that still meets the cup.
    auto& cup = Sphere("Cup", {0, 0, 0});
    cup.GetObject().SetLayer(1);
    auto& runnerPart = Sphere("RunnerPart", {0, 0, 0.5f});
    runnerPart.GetObject().SetLayer(2);
    auto& wall = Sphere("Wall", {0, 0, -0.5f});
    Listen(cup);
    Physics::SetLayerCollision("CollectableItem", "Player", false);
    Frames(1);
    EXPECT_EQ(HeardBy("Cup"), (Lines{"Cup enter Wall"}));
    // The pair was switched off as (1, 2) by name and is asked for as (2, 1), so the matrix must
    // be symmetric.
    EXPECT_FALSE(Physics::LayersCollide(2, 1));
    // Turned back on while overlapping: an enter; off again: dropped without an exit.
    Physics::SetLayerCollision(1, 2, true);
    Frames(1);
    Physics::SetLayerCollision(1, 2, false);
    Frames(1);
    EXPECT_EQ(HeardBy("Cup"), (Lines{"Cup enter Wall", "Cup enter RunnerPart"}));
    (void)wall;
}

TEST_F(ContactsTest, LayerMatrixRejectsUnknownLayers) {
    LogCapture capture;
    // One call fails on an unknown name, the other on a layer number out of range. Each logs one
    // error, and layer 1 keeps colliding with itself.
    Physics::SetLayerCollision("CollectableItem", "Nowhere", false);
    Physics::SetLayerCollision(0, 40, false);
    EXPECT_EQ(capture.Count(Log::Level::Error), 2);
    EXPECT_TRUE(capture.Contains("Nowhere"));
    EXPECT_TRUE(Physics::LayersCollide(1, 1));
}

// ---------------------------------------------------------------- shapes in the scene

TEST_F(ContactsTest, ShapesFollowScaleRotationAndFieldChanges) {
    auto& plank = Box("Plank", {0, 0, 0}, {4, 0.2f, 0.2f});
    // The ball's near edge is at z = 1.3. The plank first reaches only z = 0.1, and 2 once it is
    // turned.
    auto& ball = Sphere("Ball", {0, 0, 1.5f}, 0.2f);
    Listen(ball);
    Frames(1);
    EXPECT_TRUE(log.empty());
    plank.GetObject().SetEulerAngles({0, 90, 0}); // the plank now lies along z
    Frames(1);
    EXPECT_EQ(Count("Ball enter Plank"), 1);
    // Half of length 1 is 0.5, short of 1.3. Writing the public field is enough; no call tells the
    // world about the change.
    plank.size = {1, 0.2f, 0.2f}; // shortened in place
    Frames(1);
    EXPECT_EQ(Count("Ball exit Plank"), 1);
    // The plank grows to 0.8 along world x but still ends at z = 0.5, so the count stays at 1.
    // Scale applied along world axes would give a false enter here.
    plank.GetObject().SetLocalScale({1, 1, 4}); // scale along the local axis that now points along x
    Frames(1);
    EXPECT_EQ(Count("Ball enter Plank"), 1);
    // Length 1 * 4 reaches z = 2 again, past the ball's near edge.
    plank.GetObject().SetLocalScale({4, 1, 1}); // along the local x, which lies along world z
    Frames(1);
    EXPECT_EQ(Count("Ball enter Plank"), 2);
}

TEST_F(ContactsTest, CapsuleDirectionAndCentre) {
    auto& pole = Object("Pole", {0, 0, 0}).AddComponent<CapsuleCollider>();
    pole.radius = 0.25f;
    pole.height = 4;
    pole.direction = CapsuleCollider::Direction::X;
    // The ball covers x from 1.6 to 1.8. The pole reaches it only while lying along x, since
    // across its axis it extends just 0.25, or when its centre is moved there.
    auto& ball = Sphere("Ball", {1.7f, 0, 0}, 0.1f);
    Listen(ball);
    Frames(1);
    EXPECT_EQ(Count("Ball enter Pole"), 1);
    pole.direction = CapsuleCollider::Direction::Z;
    Frames(1);
    EXPECT_EQ(Count("Ball exit Pole"), 1);
    pole.center = {1.7f, 0, 0};
    Frames(1);
    EXPECT_EQ(Count("Ball enter Pole"), 2);
}

TEST_F(ContactsTest, BadShapeFieldIsReportedOnceAndUsedAsItsSize) {
    LogCapture capture;
    auto& ball = Sphere("Ball", {0, 0, 0}, -1);
    // Its near edge is at z = 0.95, so it touches the ball only if the radius -1 is used as 1.
    auto& other = Sphere("Other", {0, 0, 1.2f}, 0.25f);
    Listen(other);
    // Three frames use the same bad radius, but the error must be logged once and not per frame.
    Frames(3);
    EXPECT_EQ(capture.Count(Log::Level::Error), 1);
    EXPECT_TRUE(capture.Contains("SphereCollider on Ball: field radius, value -1"))
        << capture.Lines().at(0).text;
    EXPECT_EQ(Count("Other enter Ball"), 1);
    ball.radius = std::numeric_limits<float>::quiet_NaN();
    Frames(1);
    // With a radius that is not a number there is no usable size, so the ball no longer reaches
    // Other and the contact ends with an ordinary exit.
    EXPECT_EQ(Count("Other exit Ball"), 1);
}

// ---------------------------------------------------------------- queries and settings

TEST_F(ContactsTest, OverlapAndRaycastQueries) {
    auto& near = Sphere("Near", {0, 0, 5}, 1);
    auto& far = Box("Far", {0, 0, 10}, {2, 2, 2});
    auto& cup = Sphere("Cup", {3, 0, 0}, 0.5f);
    cup.GetObject().SetLayer(1);
    Frames(1);
    // The sphere covers z from 4.9 to 10.1, reaching Near, which ends at 6, and Far, which begins
    // at 9.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 7.5f}, 2.6f), (std::vector<Collider*>{&near, &far}));
    // The radius of 10 takes in all three colliders, so the mask alone reduces the result to the
    // cup.
    EXPECT_EQ(Physics::OverlapSphere({1, 0, 0}, 10, Physics::LayerMask(1)), (std::vector<Collider*>{&cup}));
    // The extents are half sizes. Unturned, the box reaches x = 3 and hits the cup, whose edge is
    // at 2.5. Turned by 90 degrees it reaches only 1 along x, and 3 along z, short of Near at 4.
    EXPECT_EQ(Physics::OverlapBox({0, 0, 0}, {3, 1, 1}, EulerToQuat({0, 90, 0})), (std::vector<Collider*>{}));
    EXPECT_EQ(Physics::OverlapBox({0, 0, 0}, {3, 1, 1}), (std::vector<Collider*>{&cup}));

    RaycastHit hit;
    // The direction has length 2, yet the distance is 4 in world units: it is normalized first and
    // does not scale the result.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, 100, hit));
    EXPECT_EQ(hit.collider.Get(), &near);
    EXPECT_NEAR(hit.distance, 4, 1e-4f);
    // No frame runs after this, so the ray must see at once that the collider is off.
    near.SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider.Get(), &far);
    EXPECT_NEAR(hit.point.z, 9, 1e-4f);
    // Far begins at z = 9, beyond the limit of 8. The next ray has no direction at all and reports
    // no hit.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 8, hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 100, hit));
}

TEST_F(ContactsTest, SolverSettingsKeepSoundValues) {
    LogCapture capture;
    Physics::SetDefaultSolverIterations(3);
    Physics::SetDefaultContactOffset(0.05f);
    // Both bad values come after good ones, so the checks can tell that the earlier setting is
    // kept and not replaced by a built-in default.
    Physics::SetDefaultSolverIterations(0);
    Physics::SetDefaultContactOffset(-1);
    EXPECT_EQ(capture.Count(Log::Level::Error), 2);
    EXPECT_EQ(Physics::DefaultSolverIterations(), 3);
    EXPECT_FLOAT_EQ(Physics::DefaultContactOffset(), 0.05f);
    // A new body takes its iteration count from the default in force when it is added.
    EXPECT_EQ(Object("Body", {0, 0, 0}).AddComponent<PhysicsBody>().solverIterations, 3);
}

} // namespace
