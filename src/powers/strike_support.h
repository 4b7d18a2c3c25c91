#pragma once
// Pieces the strikes share: where the leader stands, the damage a strike deals, the slow-motion
// countdown of the sweeping strikes, their sweep and the time-scale tween.
#include <cstdint>

#include "platform/base/types.h"

namespace eng {
class Collider;
class Entity;
class Transform;
}  // namespace eng

class Enemy_Base;

namespace strikes {

// The main player rig, whose pose is the squad's; null before the game manager made it.
eng::Entity* LeaderRig();

// The enemy on the collider's object, or on the object of the body it moves with.
Enemy_Base* EnemyOf(eng::Collider& other);

// A sweeping strike's hit: the enemy's full health, halved for a titan.
void StrikeEnemy(Enemy_Base& enemy);

// One frame of a slow-motion countdown: the running frame count comes off it. True when that
// took it below 0, which also puts it back to idle (the largest int).
bool CountDownSlowMo(int& currentSlowMoFrame, uint64_t frameCount);

// Moves the strike towards the point 10 units ahead along its facing by at most speed x dt.
void Sweep(eng::Transform& t, float speedFactor, float dt);

// The game manager's time-scale tween, if there is a game manager.
void SetTimescale(float endValue, float duration);

}  // namespace strikes
