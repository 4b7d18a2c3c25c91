/*
 * Runs an enemy's life: set up once, reset by the pool at each hand-out, moved frame by frame,
 * thrown by blasts and taken out of play at death. OnFrame calls the step DoUpdate points to, so
 * changing behaviour means assigning that pointer: Move at spawn, Explode after DoExplosionAim,
 * DoNothing once a throw has ended. Die belongs to the derived classes; Normal_Enemy's calls
 * RunSharedDeathSteps for the common part. Clearing canMove there stops the per-frame step until
 * OnObjectSpawn sets it again.
 */
#include "enemies/enemy_base.h"

#include <algorithm>

#include "enemies/enemy_sight.h"
#include "enemies/skinned_mesh_renderer.h"
#include "flow/anim_curves.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "flow/random_array_index_extension.h"
#include "flow/save_or_load_manager.h"
#include "platform/base/mathx.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/presentation/particle_effect.h"
#include "powers/super_power_slider.h"
#include "squad/animation_manager.h"
#include "squad/player_base.h"
#include "ui/hud_page.h"
#include "ui/ui_manager.h"

void Enemy_Base::Describe(eng::TypeBuilder<Enemy_Base>& t) {
    t.Field("enemyTypeWeight", &Enemy_Base::enemyTypeWeight).Doc("multiplier of the enemy's full health");
    t.Field("enemySpeed", &Enemy_Base::enemySpeed).Doc("run speed, in units per second");
    t.Field("chaseSpeed", &Enemy_Base::chaseSpeed).Doc("kept for the scene; chasing uses the run speed");
    t.Field("maxHealth", &Enemy_Base::maxHealth)
        .Doc("base health, before the type weight and the level factor");
    t.Field("dieColor", &Enemy_Base::dieColor).Doc("skin colour of the dead enemy");
    t.Field("bloodParticle", &Enemy_Base::bloodParticle).Doc("effect played on the enemy's death");
    t.Field("explodeTime", &Enemy_Base::explodeTime, eng::AtLeast(0)).Doc("seconds a blast's throw lasts");
    t.Field("explodeSpeed", &Enemy_Base::explodeSpeed)
        .Doc("sideways speed of a blast's throw, in units per second");
    t.Field("skinnedMesh", &Enemy_Base::skinnedMesh).Doc("skin recoloured on death");
    t.Property("currentHealth", &Enemy_Base::CurrentHealth).Doc("health left; 0 is dead");
    t.Property("isAlive", &Enemy_Base::IsAlive).Doc("true from spawn until death");
    t.Property("canChase", &Enemy_Base::CanChase)
        .Doc("true: runs towards the squad instead of along its facing");
    t.Property("currentLevelFactor", &Enemy_Base::CurrentLevelFactor)
        .Doc("health multiplier of the current level");
    t.Property("spawned", &Enemy_Base::Spawned).Doc("true for an enemy produced by a spawner");
    t.Property("isTitan", &Enemy_Base::IsTitan).Doc("true for a titan");
    t.Method("TakeDamage", &Enemy_Base::TakeDamage)
        .Doc("takes the given amount off the health; at 0 the enemy dies");
    t.Method("Die", &Enemy_Base::Die).Doc("kills the enemy at once");
    t.Method("DoExplosionAim", &Enemy_Base::DoExplosionAim)
        .Doc("throws the enemy away from a blast at the given point");
    t.Method("LerpSpeed", &Enemy_Base::LerpSpeed)
        .Doc("eases the run speed to the given value over the given seconds");
}

void Enemy_Base::OnCreate() {
    animationManager = entity().Get<AnimationManager>();
    coll = entity().Get<eng::Collider>();
    // The level factor is still its default of 1 here, because the store is first read in
    // OnFirstFrame.
    currentHealth = maxHealth * enemyTypeWeight * currentLevelFactor;
    DoUpdate = &Enemy_Base::Move;
    canChase = false;
    isAlive = true;
    canMove = true;
    isTitan = false;
    speedTween = world().tweens().Sequence();
    // Taken before LerpSpeed can change the speed, so OnObjectSpawn has the scene's value to go
    // back to.
    speedHolder = enemySpeed;
}

void Enemy_Base::OnFirstFrame() {
    // Health picks the factor up at the next spawn, not here.
    if (SaveOrLoadManager* store = SaveOrLoadManager::instance.Get())
        currentLevelFactor = store->LevelFactor();
}

void Enemy_Base::OnFrame() {
    GameManager* gm = GameManager::instance.Get();
    // A throw passes this gate too: Explode needs canMove to stay true, and a dead enemy, whose
    // canMove is false, takes no step at all.
    if (!canMove || !gm || !gm->gameStarted || !DoUpdate) return;
    (this->*DoUpdate)();
}

void Enemy_Base::Move() {
    if (!canMove) return;
    const float dt = world().time().deltaTime;
    eng::Transform& t = transform();
    if (canChase) {
        GameData* data = GameData::instance.Get();
        if (!data || data->allPlayers.empty()) return;
        // A new member is drawn on each frame, so the enemy steps towards changing targets rather
        // than following one.
        Player_Base* target = RandomIndex(data->allPlayers).Get();
        if (!target) return;
        t.SetPosition(eng::MoveTowards(t.position(), target->transform().position(), enemySpeed * dt));
    } else {
        t.SetPosition(t.position() + t.forward() * enemySpeed * dt);
    }
}

void Enemy_Base::OnObjectSpawn() {
    // The pool hands out its copies in turn, a dying one too: its pending switch-off would
    // otherwise take the new enemy out of play, still listed, and the level could not be won.
    world().routines().Stop(*this, "DeactivateEnemy");
    SetSkin(eng::Color{1, 0, 0, 1});
    // Explode and RunSharedDeathSteps switch the collider off, and HurtOnContact ignores touches
    // while it is off, so a reused enemy needs it back on.
    if (eng::Collider* c = coll.Get()) c->SetEnabled(true);
    canChase = false;
    isAlive = true;
    canMove = true;
    enemySpeed = speedHolder;
    currentHealth = maxHealth * enemyTypeWeight * currentLevelFactor;
    DoUpdate = &Enemy_Base::Move;
}

void Enemy_Base::SetSkin(eng::Color color) {
    if (SkinnedMeshRenderer* skin = skinnedMesh.Get())
        for (eng::Color& material : skin->materials) material = color;
}

void Enemy_Base::TakeDamage(float amount) {
    if (currentHealth == 0) return;  // dead: exactly 0, as set below
    // Health 3 with damage 1 leaves 2; damage 3 or 5 falls through, and the health is set to
    // exactly 0 rather than below it, which the test at the top relies on.
    if (currentHealth - amount > 0) {
        currentHealth -= amount;
        return;
    }
    currentHealth = 0;
    Die();
}

// Only prepares the throw; the motion and the death at its end happen in Explode over the
// following frames. A new blast during a throw restarts it from the present position with the
// timer at 0.
void Enemy_Base::DoExplosionAim(eng::Vec3 explosionPos) {
    if (AnimCurves* curves = AnimCurves::instance.Get()) explosionCurve = curves->GetRandomExplosionCurve();
    if (AnimationManager* anim = animationManager.Get()) anim->TriggerFall();
    const eng::Vec3 p = transform().position();
    expTime = 0;
    initialY = p.y;
    initialVec3 = p;
    // Height is left out, so the push is horizontal: an enemy at (3, 0, 4) and a blast at the
    // origin give the direction (0.6, 0, 0.8).
    const eng::Vec3 away(p.x - explosionPos.x, 0, p.z - explosionPos.z);
    // A blast right on the enemy has no direction: it is thrown straight up.
    expJahat = glm::length(away) > 1e-5f ? glm::normalize(away) : eng::Vec3(0);
    DoUpdate = &Enemy_Base::Explode;
}

void Enemy_Base::Explode() {
    if (eng::Collider* c = coll.Get()) c->SetEnabled(false);
    const float dt = world().time().deltaTime;
    expTime += dt;
    // Tested before the division below, so an explodeTime of 0 kills on the first step and never
    // divides by zero.
    if (expTime >= explodeTime) {
        // Set before Die, because the death steps paint the skin with dieColor.
        dieColor = eng::Color{0, 0, 0, 1};
        Die();
        DoUpdate = &Enemy_Base::DoNothing;
        return;
    }
    eng::Transform& t = transform();
    const eng::Vec3 p = t.position();
    // Sideways motion adds up frame by frame, while the height is taken afresh from initialY plus
    // the curve. With explodeTime 2 and expTime 0.5 the curve is read at 0.25.
    t.SetPosition({p.x + explodeSpeed * expJahat.x * dt,
                   initialY + explosionCurve.Evaluate(expTime / explodeTime),
                   p.z + explodeSpeed * expJahat.z * dt});
}

float Enemy_Base::InitHealth() const {
    return maxHealth * enemyTypeWeight * currentLevelFactor;
}

void Enemy_Base::LerpSpeed(float _speed, float _duration) {
    // Ends the earlier change first, or two tweens would write enemySpeed in the same frame.
    speedTween.Kill();
    // The tween reaches the enemy through a weak handle: it may outlive a destroyed titan.
    eng::Ref<Enemy_Base> self(this);
    eng::TweenHandle change = world().tweens().To(
        [self] {
            Enemy_Base* e = self.Get();
            return e ? e->enemySpeed : 0.0f;
        },
        [self](float v) {
            if (Enemy_Base* e = self.Get()) e->enemySpeed = v;
        },
        _speed, _duration);
    // A killed sequence takes nothing more, so each change gets a sequence of its own.
    speedTween = world().tweens().Sequence();
    speedTween.Append(change);
    speedTween.SetTarget(entity().ref());
}

void Enemy_Base::RunSharedDeathSteps() {
    if (GameData* data = GameData::instance.Get()) {
        auto& enemies = data->allEnemies;
        auto it = std::find(enemies.begin(), enemies.end(), this);
        if (it != enemies.end()) enemies.erase(it);
    }
    if (eng::Collider* c = coll.Get()) c->SetEnabled(false);
    // Cleared before the sight list is touched, so EnemySight refuses this enemy if it enters the
    // volume again.
    isAlive = false;
    canMove = false;
    if (GameManager* gm = GameManager::instance.Get())
        if (EnemySight* sight = gm->enemySight.Get()) sight->DeleteEnemyFromList(this);
    SetSkin(dieColor);
    if (AnimationManager* anim = animationManager.Get()) anim->TriggerDie();
    eng::ParticleEffect* blood = bloodParticle.Get();
    // The effect's object is switched on ahead of Play below, since Normal_Enemy switches it off
    // after each death animation.
    if (blood) blood->entity().SetActive(true);
    if (KT::UI::UI_Manager* ui = KT::UI::UI_Manager::instance.Get())
        if (HUDPage* hud = ui->HUDPage.Get())
            if (SuperPower_Slider* meter = hud->superPowerManager.Get()) meter->AddValueSuperPowerSlider(1);
    if (blood) blood->Play();
}
