#pragma once
// The bazooka shell: stops at the first enemy it touches and kills every enemy in its blast.
#include "platform/core/reflect.h"
#include "weapons/bullet_base.h"

namespace eng {
class ParticleEffect;
class SphereCollider;
class FeedbackPlayer;
}  // namespace eng

class Bazooka_Bullet : public Bullet_Base {
  public:
    eng::Ref<eng::ParticleEffect> explosion;  // the blast
    eng::LayerMask _layer;                    // layers searched for victims
    float radius = 0;                         // blast radius, from the shell's sphere collider
    eng::Ref<eng::SphereCollider> capsule;    // the shell's own
    eng::Ref<eng::FeedbackPlayer> explosionFeedback;
    bool canMove = true;

    static void Describe(eng::TypeBuilder<Bazooka_Bullet>& t);

    void OnFirstFrame() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void Move() override;
    void OnObjectSpawn() override;

    // Hides the blast, then the shell.
    void Deactive();

    bool CanMove() const { return canMove; }
};
