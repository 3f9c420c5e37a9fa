// Obstacle: stands on the track and takes cups away, each kind in its own way: a destroyer makes
// the cup vanish, a cutter cuts the stack at the cup it strikes, a gravity obstacle drops the cup
// off the track, a hand grabs one cup and leaves, a sell counter buys cups for in-level money.
// It hands the cup to the cup's own leaving operation.
//
// Sides ("x above 0", the hand leaving to x = ±7) are read in the frame of the obstacle's parent,
// which the stage lays along the track with x = 0 on the centre line; on a stretch heading +z at
// x = 0 this is the world frame.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"

namespace Engine {
class Collider;
class SceneObject;
} // namespace Engine

namespace Game {

class IStackable;

class Obstacle : public Engine::Component {
public:
    enum class ObstacleType { Destroyer = 0, Cutter = 1, GravityDown = 2, Hand = 3, Sell = 4 };
    TR_NESTED_ENUM(ObstacleType, {"Destroyer", 0}, {"Cutter", 1}, {"GravityDown", 2}, {"Hand", 3},
                   {"Sell", 4})

    ObstacleType obstacleType = ObstacleType::Destroyer;
    Engine::Ref<Engine::SceneObject> parentPoint; // where a hand holds the cup it takes

    // Handles one cup as this kind of obstacle does.
    void HandleObstacle(IStackable& cup);
    // The obstacle's sideways place on the track (its x in its parent's frame).
    float SideX() const;

    // Raised after an obstacle took cups out of the level's stack (a cutter may take several at
    // once), with its kind and how many; loose cups it handles are not counted. The balance report
    // counts losses by kind with it.
    static Engine::Event<ObstacleType, int>& CupsTaken();

    void OnCreate() override;
    void OnTriggerEnter(Engine::Collider& other) override;

    static void Reflect(Engine::TypeBuilder<Obstacle>& t);

private:
    void Handle(IStackable& cup);
    void TakeWithHand(IStackable& cup);
    void Sell(IStackable& cup);

    int _collectableItemLayer = -1;
};

} // namespace Game
