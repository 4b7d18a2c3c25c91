#pragma once
// What the autopilot and a run's tracker look at each frame (the pages, the meter, the track's
// gates, pickups, hostages and traps, and the enemies), gathered once per scene rather than by
// walking every object of the scene each frame. Entries are weak references: an object taken or
// destroyed reads as empty.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/refs.h"

namespace eng {
class World;
}  // namespace eng

class Enemy_Base;
class LosePage;
class MenuPage;
class SuperPower_Slider;
class WinPage;

namespace app {

class SceneObjects {
  public:
    enum class Kind { Gate, Hostage, Pickup, Trap };
    struct Thing {
        Kind kind;
        eng::EntityRef entity;
        eng::Ref<eng::Component> component;  // the gate, hostage, pickup or trap itself
        double seenAt = -1;                  // game time it first came into view; -1 not yet
    };

    // Gathers again when the world has built a scene since the last call.
    void Refresh(const eng::World& world);

    MenuPage* menu() const;
    WinPage* win() const;
    LosePage* lose() const;
    SuperPower_Slider* meter() const;
    std::vector<Thing>& things() { return things_; }
    // The enemies alive now: those the level's registry lists (spawned) and the scene's own.
    const std::vector<Enemy_Base*>& LiveEnemies();

  private:
    uint64_t loads_ = ~uint64_t(0);
    eng::Ref<MenuPage> menu_;
    eng::Ref<WinPage> win_;
    eng::Ref<LosePage> lose_;
    eng::Ref<SuperPower_Slider> meter_;
    std::vector<Thing> things_;
    std::vector<eng::Ref<Enemy_Base>> placed_;  // enemies built with the scene (titans)
    std::vector<Enemy_Base*> live_;
};

}  // namespace app
