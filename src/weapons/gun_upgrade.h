#pragma once
// A pickup that scales the squad's fire-rate range and changes its bullet kind when the leader
// touches it.
#include <string>

#include "platform/core/reflect.h"

class GunUpgrade : public eng::Component {
  public:
    float bulletPrecentage = 1;  // factor on both fire-rate ends; below 1 fires faster
    std::string bulletString;    // pool tag of the new bullets

    static void Describe(eng::TypeBuilder<GunUpgrade>& t);

    void OnTriggerEnter(eng::Collider& other) override;
};
