/*
 * Builds one ring of inactive copies per configured tag on the first frame and hands them out from
 * front to back. A copy returns to the back of its ring as soon as it has been handed out, so a
 * ring can come round to one that is still in use. Requests made before the pools are built find
 * no tag and get null.
 */
#include "flow/object_pooler.h"

#include <string>

#include "flow/i_pooled_object.h"
#include "platform/base/log.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"

eng::Ref<ObjectPooler> ObjectPooler::instance;

void ObjectPooler::Pool::Describe(eng::TypeBuilder<Pool>& t) {
    t.Field("tag", &Pool::tag);
    t.Field("prefab", &Pool::prefab);
    // The lower bound matters because BuildPools casts the size to size_t, where -1 would become
    // an enormous reservation.
    t.Field("size", &Pool::size, eng::Between(0, kMaxPoolSize));
}

void ObjectPooler::Describe(eng::TypeBuilder<ObjectPooler>& t) {
    t.Field("pools", &ObjectPooler::pools)
        .Doc("pools of ready-made copies: a tag, a template and a number of copies each");
}

void ObjectPooler::OnCreate() {
    // The latest pooler created takes over, even if another is still set.
    instance = this;
}

void ObjectPooler::OnFirstFrame() {
    BuildPools();
}

void ObjectPooler::BuildPools() {
    poolDictionary.clear();
    for (const Pool& pool : pools) {
        // A repeated tag would hide the first pool's copies; it is left out and the rest still build.
        if (poolDictionary.contains(pool.tag)) {
            eng::Log::Error("Pool with tag" + pool.tag + "is listed twice; the second is not built!");
            continue;
        }
        // A prefab that holds the pooler would hold every copy made into it, and be copied anew.
        const eng::Entity* source = pool.prefab.Get();
        if (source && transform().IsChildOf(source->transform())) {
            eng::Log::Error("Pool with tag " + pool.tag +
                            " copies an object the pooler is part of; it is not built!");
            continue;
        }
        eng::RingQueue<eng::EntityRef> queue;
        queue.reserve(static_cast<size_t>(pool.size));
        eng::Entity& container = world().Create(pool.tag, &entity());
        // Without a prefab the tag is still entered with an empty ring, so a request warns that
        // there is nothing to hand out, not that the tag is unknown.
        if (const eng::Entity* prefab = pool.prefab.Get()) {
            for (int i = 0; i < pool.size; ++i) {
                eng::Entity& copy = world().Copy(*prefab, &container);
                copy.SetActive(false);
                queue.push_back(copy.ref());
            }
        }
        poolDictionary.emplace(pool.tag, std::move(queue));
    }
}

// With three copies A, B and C, the fourth call returns A again, active or not.
eng::Entity* ObjectPooler::SpawnFromPool(std::string_view tag, eng::Vec3 position, eng::Quat rotation) {
    auto found = poolDictionary.find(std::string(tag));
    if (found == poolDictionary.end()) {
        eng::Log::Warning("Pool with tag" + std::string(tag) + "doesn't exist!");
        return nullptr;
    }
    eng::RingQueue<eng::EntityRef>& queue = found->second;
    // Copies destroyed by someone else drop out of the ring.
    while (!queue.empty() && !queue.front().Get()) queue.pop_front();
    if (queue.empty()) {
        eng::Log::Warning("Pool with tag" + std::string(tag) + "has nothing to hand out!");
        return nullptr;
    }
    eng::EntityRef next = queue.front();
    queue.pop_front();
    eng::Entity* object = next.Get();
    object->SetActive(true);  // its enable steps run here, before it is moved
    object->transform().SetPosition(position);
    object->transform().SetRotation(rotation);
    if (auto* pooled = object->Get<IPooledObject>()) pooled->OnObjectSpawn();
    // Put back only after the reset, so a spawn of the same tag made from inside OnObjectSpawn
    // gets a different copy, or null if this was the only one.
    queue.push_back(next);
    return object;
}
