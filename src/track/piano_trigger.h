#pragma once
// Drops its pianos, once, when the leader enters.
#include <vector>

#include "platform/core/reflect.h"
#include "track/grand_piano.h"

class PianoTrigger : public eng::Component {
  public:
    std::vector<eng::Ref<GrandPiano>> grandPianos;
    bool hasFelt = false;

    static void Describe(eng::TypeBuilder<PianoTrigger>& t);

    void OnTriggerEnter(eng::Collider& other) override;
};
