#pragma once
// The runner level of the enemy tests plus a squad: gun templates in the registry and members
// built from them, with a rig whose heading the squad follows.
#include <string>
#include <vector>

#include "../enemies/runner_fixture.h"
#include "squad/follower.h"
#include "weapons/gun_base.h"
#include "weapons/min_gun.h"
#include "weapons/normal_bullet.h"
#include "weapons/normal_gun.h"

namespace runner_testing {

class WeaponsFixture : public RunnerFixture {
  protected:
    // A gun template as the members expect it: the gun sits on a child of the template's root.
    template <class G>
    G& AddGunTemplate(const std::string& name, GunType type, const std::string& bulletTag) {
        eng::Entity& root = world.CreateTemplate(name);
        eng::Entity& body = world.Create("Gun", &root);
        eng::Entity& muzzle = world.Create("Muzzle", &body);
        muzzle.transform().SetLocalPosition(eng::Vec3(0, 0, 0.5f));
        G& gun = body.Add<G>();
        gun.gunType = type;
        gun.bulletTag = bulletTag;
        gun.muzzle = &muzzle;
        data->gunsPrefabs.emplace_back(&root);
        return gun;
    }

    // A squad member with a kinematic body and a capsule, registered in the squad list.
    Follower& AddMember(const std::string& name, eng::Vec3 at, bool leader, GunType gun = GunType::Pistol) {
        eng::Entity& e = world.Create(name);
        e.SetActive(false);
        e.SetTag("Player");
        e.transform().SetPosition(at);
        e.Add<eng::Rigidbody>().isKinematic = true;
        e.Add<eng::CapsuleCollider>();
        eng::Entity& hand = world.Create("Hand", &e);
        Follower& member = e.Add<Follower>();
        member.isLeader = leader;
        member.acitveGun = gun;
        member.gunAttachmentPlace = &hand;
        if (leader) data->allPlayers.insert(data->allPlayers.begin(), &member);
        e.SetActive(true);
        if (!leader) data->allPlayers.emplace_back(&member);
        return member;
    }

    // The main player rig, facing `yaw` degrees.
    eng::Entity& AddRig(float yaw) {
        eng::Entity& rig = world.Create("Rig");
        rig.transform().SetEulerAngles(eng::Vec3(0, yaw, 0));
        gm->mainPlayer = &rig;
        return rig;
    }

    // Active copies in a pool's container.
    int ActiveIn(const std::string& tag) {
        eng::Entity* container = pooler->entity().FindChild(tag);
        if (!container) return -1;
        int n = 0;
        for (size_t i = 0; i < container->childCount(); ++i) n += container->Child(i)->activeSelf();
        return n;
    }
};

}  // namespace runner_testing
