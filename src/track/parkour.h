#pragma once
// An obstacle where every squad member and every enemy entering plays the matching move; the
// leader entering also plays the matching camera effect.
#include <functional>
#include <string>

#include "flow/game_enums.h"
#include "platform/core/reflect.h"

class Parkour : public eng::Component {
  public:
    using ParkourEffect = std::function<void()>;

    ParkourObstacles parkour = ParkourObstacles::RunningSlide;
    const std::string playerTag = "Player";
    const std::string enemyTag = "Enemy";
    ParkourEffect OnParkour = [] {};  // the camera effect, bound before the first frame

    static void Describe(eng::TypeBuilder<Parkour>& t);

    void OnFirstFrame() override;
    void OnTriggerEnter(eng::Collider& other) override;
};
