/*
 * One skinned mesh becomes one FigureInstance plus a run of joint matrices in the DrawList.
 * BeginFrame has to run first in a frame, since Add reads the time and the win flag it stores. Add
 * finds the owning entity, chooses mesh, colour and gun from its components, then builds the pose
 * in layers: the animator's state, a unit's walk, and the flinch and recoil on top. pose_ and
 * frames_ are scratch buffers overwritten by later calls.
 */
#include "app/viewer/figure_look.h"

#include <algorithm>
#include <cmath>

#include "enemies/enemy_base.h"
#include "enemies/skinned_mesh_renderer.h"
#include "enemies/titan_enemy.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/particle_effect.h"
#include "sandbox/unit.h"
#include "squad/player_base.h"
#include "weapons/gun_base.h"

namespace app {
namespace {

// Each length is both the window in which the clip shows and the divisor that turns elapsed
// seconds into a 0 to 1 clip position.
constexpr float kRecoilSeconds = 0.25f, kFlinchSeconds = 0.35f;

// The object a skin's figure stands in: its animator's, else its body's, else its parent.
const eng::Entity& OwnerOf(const eng::Entity& e) {
    if (const eng::Animator* a = e.GetInParents<eng::Animator>()) return a->entity();
    if (const eng::CapsuleCollider* body = e.GetInParents<eng::CapsuleCollider>()) return body->entity();
    const eng::Transform* parent = e.transform().parent();
    return parent ? parent->entity() : e;
}

// Seconds since the blood of a hit began, or -1 while none plays.
float SinceHit(const eng::ParticleEffect* blood) {
    return blood && blood->isPlaying() && blood->entity().activeInHierarchy() ? blood->time() : -1;
}

}  // namespace

void FigureLook::BeginFrame(const eng::World& world) {
    time_ = float(world.time().time);
    const GameManager* gm = GameManager::instance.Get();
    const GameData* data = GameData::instance.Get();
    won_ = gm && gm->isFinalStage && data && data->allEnemies.empty();
}

bool FigureLook::Add(const SkinnedMeshRenderer& skin, DrawList& list) {
    const eng::Entity& owner = OwnerOf(skin.entity());
    FigureInstance inst;
    eng::Color color = skin.materials.empty() ? eng::Color{} : skin.materials.front();
    inst.color[0] = color.r;
    inst.color[1] = color.g;
    inst.color[2] = color.b;
    inst.color[3] = 1;
    FigureMesh mesh = kPersonMesh;
    const char* kind = "";
    const eng::Animator* animator = owner.Get<eng::Animator>();
    // A disabled or stateless animator counts as none, which sends the figure to the waiting pose
    // below.
    if (animator && (!animator->enabled() || animator->states.empty())) animator = nullptr;
    float sinceHit = -1;
    bool alive = true;

    const Player_Base* member = owner.Get<Player_Base>();
    const Enemy_Base* enemy = member ? nullptr : owner.Get<Enemy_Base>();
    if (member) {
        const Gun_Base* gun = member->currentGun.Get();
        // The kind is raised by one to match FigureVertex::group, where 0 marks parts that always
        // show; kind 0 therefore selects group 1.
        if (gun && gun->entity().activeInHierarchy()) inst.gun = float(int(gun->gunType) + 1);
        sinceHit = SinceHit(member->bloodParticle.Get());
        alive = member->isAlive;
    } else if (enemy) {
        kind = "grunt";
        // A titan keeps the kind "grunt", so it looks up the same clips and differs in mesh and
        // flash.
        if (const auto* titan = dynamic_cast<const Titan_Enemy*>(enemy)) {
            mesh = kBruteMesh;
            if (titan->changingColor) inst.flash = 0.6f;
        }
        sinceHit = SinceHit(enemy->bloodParticle.Get());
        alive = enemy->isAlive;
    } else if (owner.Get<Unit>()) {
        kind = "unit";
    }

    bool posed = false;
    if (animator) {
        // Past the halfway point of a cross-fade the next state's name counts; at exactly 0.5 it
        // is still the current one. The name only decides the victory check, as PoseOf receives
        // the whole animator.
        std::string_view state = animator->IsInTransition() && animator->TransitionWeight() > 0.5f
                                     ? animator->NextStateName()
                                     : animator->CurrentStateName();
        const eng::FigureClip* victory = clips_.FindClip(kind, "Victory");
        if (member && won_ && state == "Idle" && victory) {
            clips_.RestPose(pose_);
            clips_.Blend(*victory, animator->NormalizedTime(), 1, pose_);
            posed = true;
        } else {
            posed = clips_.PoseOf(*animator, kind, pose_);
        }
        // A unit's walk comes in as its "WalkSpeed" rises, in step with its own clip length.
        const eng::FigureClip* walk = clips_.FindClip(kind, "Walk");
        float walkSpeed = animator->GetFloat("WalkSpeed");
        if (owner.Get<Unit>() && walk && walkSpeed > 0) {
            float length = 0.8f;
            for (const eng::AnimatorState& s : animator->states)
                if (s.name == "Walk") length = std::max(s.clipLength, 0.05f);
            // The weight grows with speed: a WalkSpeed of 1.5 blends at 0.5, and 3 or more at full
            // weight. The length stays 0.8 when no state is called "Walk".
            clips_.Blend(*walk, time_ / length, std::min(1.0f, walkSpeed / 3), pose_);
        }
    }
    if (!posed) {
        // No state to follow (a hostage): waiting with the hands up.
        clips_.RestPose(pose_);
        if (const eng::FigureClip* wait = clips_.FindClip(kind, "Yield"))
            clips_.Blend(*wait, time_ / 2, 1, pose_);
    }
    // The flinch goes on after the base pose is settled, since either branch above may rebuild it.
    // A hit 0.07 seconds old shows the clip at 0.2.
    if (alive && sinceHit >= 0 && sinceHit < kFlinchSeconds)
        if (const eng::FigureClip* hit = clips_.FindClip(kind, "Hit"))
            clips_.Overlay(*hit, sinceHit / kFlinchSeconds, 1, pose_);
    // A gun number above 0 means currentGun was found non-null earlier, so gun is used here
    // without another check.
    if (member && alive && inst.gun > 0) {
        // The member drew its next interval at the shot; the middle of the gun's range stands in.
        const Gun_Base* gun = member->currentGun.Get();
        const GameData* data = GameData::instance.Get();
        // With rates of 0.4 and 0.6 and a reloadTime of 0.4, the shot counts as 0.1 seconds old
        // and the clip is at 0.4. A reloadTime above the mean gives a negative age and no recoil.
        float since = (gun->minFireRate + gun->maxFireRate) * 0.5f - member->reloadTime;
        if (data && !data->allEnemies.empty() && since >= 0 && since < kRecoilSeconds)
            if (const eng::FigureClip* shoot = clips_.FindClip(kind, "Shoot"))
                clips_.Overlay(*shoot, since / kRecoilSeconds, 1, pose_);
    }

    const eng::FigureSkeleton* skeleton = mesh == kBruteMesh ? brute_ : person_;
    // Leaving here, before any joint or instance is added, keeps the list unchanged on failure.
    if (!skeleton) return false;
    clips_.JointFrames(*skeleton, pose_, frames_);
    // The skin's own frame: the figure faces its +z (a member's model is turned to face its run).
    const eng::Mat4 world = skin.entity().transform().localToWorld();
    // The count is taken before the joints are appended, because it is the index of this figure's
    // first one. With 40 joints already listed, the figure's joint 3 is read at 43.
    inst.joint = float(list.jointCount());
    for (const eng::Mat4& f : frames_) list.AddJoint(world * f);
    list.figures[mesh].push_back(inst);
    return true;
}

}  // namespace app
