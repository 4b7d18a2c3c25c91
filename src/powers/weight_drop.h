#pragma once
// The weight of the weight-drop strike: a heavy body that falls onto the aimed point, crushes the
// enemies it lands on and cracks the floor. After its first enemy it crushes for a short window
// only, then lies inert where it came to rest.
#include <limits>
#include <vector>

#include "platform/core/reflect.h"

namespace eng {
class Rigidbody;
}  // namespace eng

class WeightDrop : public eng::Component {
  public:
    eng::Ref<eng::Rigidbody> rb;
    // Seconds left of the kill window; the largest float until the first enemy contact.
    float time = std::numeric_limits<float>::max();
    bool collided = false;  // the first enemy has been hit
    bool canKill = true;    // contacts still crush enemies and crack the floor
    // Crack decals: all off on creation, one more switched on per floor contact.
    std::vector<eng::EntityRef> cracks;

    static void Describe(eng::TypeBuilder<WeightDrop>& t);

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnCollisionEnter(const eng::Collision& collision) override;
};
