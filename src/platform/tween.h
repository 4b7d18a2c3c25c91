#pragma once
// Tweens. PLACEHOLDER interface: the world relies on exactly these members.
namespace eng {

class World;

class TweenSystem {
public:
    explicit TweenSystem(World& world) : world_(world) {}
    ~TweenSystem();
    // Frame step 5: advance every running tween by its clock.
    void Tick(float gameDeltaTime, float realDeltaTime);
    // Scene teardown: kill everything without completing.
    void Clear();

private:
    World& world_;
};

}  // namespace eng
