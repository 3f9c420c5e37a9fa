// Object pools: pre-fill, growth when empty, scale restore, timed return in real time.
#include "game/economy/ObjectPool.h"
#include "game/economy/GenericPool.h"
#include "game/economy/ParticlePool.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "support/TestScene.h"

#include <set>

using namespace Game;
using Engine::SceneObject;
using Engine::Vec3;

namespace {

// Exercises the three pools through their whole cycle: pre-fill on activation, take, give back,
// and growth when nothing is waiting. ObjectPool hands out scene objects, GenericPool hands out a
// component on them, here this empty Coin, and ParticlePool plays and stops effects that stay
// active. Most tests build their pool through one fixture helper, which wires it while its object
// is inactive. The timed tests set the time scale to zero, so only real time can bring an instance
// back.
class Coin : public Engine::Component {
public:
    static void Reflect(Engine::TypeBuilder<Coin>&) {}
};

} // namespace

TR_COMPONENT(Coin, "PoolTestCoin")
TR_COMPONENT(Game::GenericPool<Coin>, "PoolTestCoinPool")

namespace {

std::shared_ptr<Engine::Template> CoinTemplate() {
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::make_unique<SceneObject>("Coin"));
    // Differs from the default scale of 1, so a test can tell a restored template scale from one
    // that was never set.
    roots.back()->SetLocalScale(Vec3(2.0f));
    roots.back()->AddComponent<Coin>();
    return Engine::Template::FromObjects("Coins/Coin", std::move(roots));
}

class ObjectPoolTest : public Testing::SceneTest {
protected:
    // The pool is configured on an inactive object, then activated: that is when it pre-fills.
    template <class Pool = ObjectPool>
    Pool& MakePool(int size, typename Pool::PoolType type = Pool::PoolType::Dynamic) {
        SceneObject& holder = scene->CreateObject("Pool");
        holder.SetActive(false);
        parent = &scene->CreateObject("Parent");
        // Away from the origin, so that moving an instance under the parent shows whether its
        // world or its local position was kept.
        parent->SetPosition(Vec3(0, 10, 0));
        auto& pool = holder.AddComponent<Pool>();
        pool.poolType = type;
        pool.poolSize = size;
        pool.poolObject.asset = CoinTemplate();
        pool.poolParent = parent;
        holder.SetActive(true);
        return pool;
    }
    // Belongs to the latest MakePool call; a second call replaces it with a new parent.
    SceneObject* parent = nullptr;
};

TEST_F(ObjectPoolTest, PrefillsInactiveClonesUnderTheParent) {
    auto& pool = MakePool(3, ObjectPool::PoolType::Static);
    EXPECT_EQ(pool.Count(), 3);
    ASSERT_EQ(parent->ChildCount(), 3);
    for (auto& child : parent->Children())
        EXPECT_FALSE(child->ActiveSelf());
    // The helper never sets scale, so the pool must have taken the 2 from its template.
    EXPECT_EQ(pool.scale, Vec3(2.0f));
}

TEST_F(ObjectPoolTest, AnEmptyPoolMakesAnInstanceOnRequestWhateverItsType) {
    // Static does not forbid growth: with size 0, both types have to make an instance on the first
    // request.
    for (auto type : {ObjectPool::PoolType::Dynamic, ObjectPool::PoolType::Static}) {
        auto& pool = MakePool(0, type);
        EXPECT_EQ(pool.Count(), 0);
        SceneObject* first = pool.GetObjectFromPool();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->ActiveSelf());
        EXPECT_EQ(first->Parent(), parent);
    }
}

TEST_F(ObjectPoolTest, GrowsBeyondItsSizeAndKeepsEverythingGivenBack) {
    auto& pool = MakePool(3);
    std::vector<SceneObject*> out;
    for (int i = 0; i < 5; ++i)
        out.push_back(pool.GetObjectFromPool());
    // A set drops duplicates, so a size of 5 means that no instance was handed out twice.
    EXPECT_EQ(std::set<SceneObject*>(out.begin(), out.end()).size(), 5u);
    EXPECT_EQ(parent->ChildCount(), 5) << "two new instances were made";
    // Count covers only the instances waiting in the pool, not those in use.
    EXPECT_EQ(pool.Count(), 0);
    for (SceneObject* o : out)
        pool.SendToPool(*o, true);
    // More than the configured 3: poolSize sets the pre-fill and is no upper limit.
    EXPECT_EQ(pool.Count(), 5);
    // Last in, first out.
    EXPECT_EQ(pool.GetObjectFromPool(), out.back());
}

TEST_F(ObjectPoolTest, GivenBackKeepsItsWorldPositionAndGetsItsScaleOnlyWhenTakenAgain) {
    auto& pool = MakePool(1);
    SceneObject& elsewhere = scene->CreateObject("Elsewhere");
    SceneObject* coin = pool.GetObjectFromPool(elsewhere);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->Parent(), &elsewhere);
    coin->SetPosition(Vec3(3, 4, 5));
    coin->SetLocalScale(Vec3(0.3f));
    pool.SendToPool(*coin, true);
    EXPECT_EQ(coin->Parent(), parent);
    EXPECT_FALSE(coin->ActiveSelf());
    // The parent stands at y = 10, so the local y must become 4 - 10 = -6. Keeping the local
    // position instead would put the coin at y = 14.
    EXPECT_NEAR(glm::distance(coin->Position(), Vec3(3, 4, 5)), 0.0f, 1e-5f);
    // Giving back leaves the shrunken scale alone; the next take sets it to the pool's scale,
    // before the coin is seen again.
    EXPECT_NEAR(coin->LocalScale().x, 0.3f, 1e-6f);
    EXPECT_EQ(pool.GetObjectFromPool(), coin);
    EXPECT_EQ(coin->LocalScale(), Vec3(2.0f));
    EXPECT_TRUE(coin->ActiveSelf());
}

TEST_F(ObjectPoolTest, ANewInstanceIsReturnedAsMadeExceptWhenTakenWithAParent) {
    auto& pool = MakePool(0);
    pool.scale = Vec3(5.0f); // differs from the template's own scale
    SceneObject* plain = pool.GetObjectFromPool();
    EXPECT_EQ(plain->LocalScale(), Vec3(2.0f));
    // The first coin was not given back, so this one is newly made too. Only the call with a
    // parent applies the pool's scale of 5.
    SceneObject* parented = pool.GetObjectFromPool(*parent);
    EXPECT_EQ(parented->LocalScale(), Vec3(5.0f));
}

TEST_F(ObjectPoolTest, TimedTakeComesBackAfterRealSecondsEvenWhenPaused) {
    auto& pool = MakePool(1);
    // Scaled time stands still from here on, so a timer that followed it would never return the
    // coin.
    scene->GetTime().timeScale = 0;
    SceneObject* coin = pool.GetObjectFromPool(2.0f);
    ASSERT_NE(coin, nullptr);
    Frames(115); // 1.92 s
    EXPECT_TRUE(coin->ActiveSelf());
    EXPECT_EQ(pool.Count(), 0);
    // 125 frames in all, about 2.08 s, just past the 2 seconds asked for.
    Frames(10);
    EXPECT_FALSE(coin->ActiveSelf());
    EXPECT_EQ(pool.Count(), 1);
}

TEST_F(ObjectPoolTest, GivingBackTwiceDoesNotHandTheSameInstanceOutTwice) {
    auto& pool = MakePool(0);
    SceneObject* coin = pool.GetObjectFromPool();
    pool.SendToPool(*coin, true);
    // The coin is already waiting, so this call must add nothing, whatever its second argument.
    pool.SendToPool(*coin, false);
    EXPECT_EQ(pool.Count(), 1);
    EXPECT_EQ(pool.GetObjectFromPool(), coin);
    // The pool is empty now and has to make a new instance; a duplicate entry would give the same
    // coin to two users.
    EXPECT_NE(pool.GetObjectFromPool(), coin);
}

TEST_F(ObjectPoolTest, AnInstanceDestroyedInThePoolIsNeverHandedOut) {
    auto& pool = MakePool(2);
    SceneObject* top = pool.GetObjectFromPool();
    // The last one given back is the first one out, so the instance destroyed below is exactly the
    // one the next take would reach first.
    pool.SendToPool(*top, true);
    // Becomes empty when its object is gone, so the test can check the destruction without
    // touching the object.
    Engine::Ref<SceneObject> destroyed(top);
    scene->Destroy(*top);
    Frames(1);
    ASSERT_TRUE(destroyed.IsEmpty());
    SceneObject* next = pool.GetObjectFromPool();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Parent(), parent);
    // Two were pre-filled: one was destroyed and skipped, the other is now in use.
    EXPECT_EQ(pool.Count(), 0);
}

TEST_F(ObjectPoolTest, APoolWithoutATemplateSaysSoAndHandsOutNothing) {
    Engine::LogCapture log;
    SceneObject& holder = scene->CreateObject("Pool");
    holder.SetActive(false);
    auto& pool = holder.AddComponent<ObjectPool>();
    // Asks for a pre-fill that cannot happen, so both activation and the later take have to cope
    // without a template.
    pool.poolSize = 2;
    holder.SetActive(true);
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_EQ(pool.GetObjectFromPool(), nullptr);
    EXPECT_GE(log.Count(Engine::Log::Level::Error, "poolObject is missing"), 1);
}

TEST_F(ObjectPoolTest, GenericPoolHandsOutItsComponentAndGrows) {
    auto& pool = MakePool<GenericPool<Coin>>(1);
    Coin* first = pool.GetObjectFromPool();
    Coin* second = pool.GetObjectFromPool();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->GetObject().ActiveSelf());
    scene->GetTime().timeScale = 0;
    // Both earlier coins are still out, so this is a third instance, and the return of the first
    // below does not affect it.
    Coin* timed = pool.GetObjectFromPool(1.0f);
    pool.SendToPool(*first, true);
    Frames(65);
    EXPECT_FALSE(timed->GetObject().ActiveSelf());
    // After 65 frames, about 1.08 s, the first and the timed coin are waiting; the second is still
    // out.
    EXPECT_EQ(pool.Count(), 2);
}

TEST_F(ObjectPoolTest, ParticlePoolStopsAndPlaysInsteadOfSwitchingOff) {
    // Built by hand because no poolParent is set here: the effects are then found under the pool's
    // own object.
    SceneObject& holder = scene->CreateObject("Pool");
    holder.SetActive(false);
    auto& pool = holder.AddComponent<ParticlePool>();
    pool.poolSize = 2;
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::make_unique<SceneObject>("Sparks"));
    roots.back()->AddComponent<Engine::ParticleSystem>();
    pool.poolObject.asset = Engine::Template::FromObjects("Effects/Sparks", std::move(roots));
    holder.SetActive(true);
    ASSERT_EQ(pool.Count(), 2);
    for (auto& child : holder.Children()) {
        EXPECT_TRUE(child->ActiveSelf()) << "pooled effects stay active";
        EXPECT_FALSE(child->GetComponent<Engine::ParticleSystem>()->IsEmitting());
    }

    scene->GetTime().timeScale = 0;
    pool.PlayParticle(Vec3(1, 2, 3));
    EXPECT_EQ(pool.Count(), 1);
    Engine::ParticleSystem* playing = nullptr;
    for (auto& child : holder.Children())
        if (child->GetComponent<Engine::ParticleSystem>()->IsEmitting())
            playing = child->GetComponent<Engine::ParticleSystem>();
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing->GetObject().Position(), Vec3(1, 2, 3));
    // The burst leaves from where it plays, not from where it was parked.
    ASSERT_FALSE(playing->Particles().empty());
    // A burst left at the origin would be about 3.7 units away, well outside the 0.5 allowed for
    // the particles' own spread.
    for (const auto& particle : playing->Particles())
        EXPECT_LT(glm::length(particle.position - Vec3(1, 2, 3)), 0.5f);
    // 235 frames are about 3.92 s, just short of the return; the 10 below bring it to about 4.08
    // s.
    Frames(235);
    EXPECT_EQ(pool.Count(), 1);
    Frames(10); // 4 real seconds, although the game is paused
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_FALSE(playing->IsEmitting());

    // Grows when empty; the new effect is returned as made.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(pool.GetObjectFromPool(), nullptr);
    // Two effects were waiting, so the third take made one more: 2 + 1 = 3.
    EXPECT_EQ(holder.ChildCount(), 3);
}

} // namespace
