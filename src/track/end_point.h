#pragma once
// The finish line: the rig stops, the camera switches to the end view, spawning stops, the
// squad takes cover in rows and idles, and the level enters its final stage.
#include "platform/core/reflect.h"
#include "platform/core/routine.h"

class EndPoint : public eng::Component {
  public:
    float Seconds = 1;  // wait before the squad takes cover

    static void Describe(eng::TypeBuilder<EndPoint>& t);

    void OnTriggerEnter(eng::Collider& other) override;
    eng::Routine Cover();
};
