#pragma once
// Fixed rings of pre-made copies, one per tag, handed out in strict rotation so that bullets,
// followers and enemies are reused rather than created during play. Nothing is taken back: an
// object that is done deactivates itself and waits for its turn.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/ring_queue.h"
#include "platform/base/types.h"
#include "platform/core/reflect.h"

class ObjectPooler : public eng::Component {
  public:
    // The most copies one pool may hold, so that a scene cannot ask for unbounded memory.
    static constexpr int kMaxPoolSize = 10000;
    struct Pool {
        std::string tag;  // the key callers pass; also the name of the pool's container
        eng::EntityRef prefab;
        int size = 0;
        static void Describe(eng::TypeBuilder<Pool>& t);
    };

    static eng::Ref<ObjectPooler> instance;

    std::vector<Pool> pools;
    // Per tag, its copies in hand-out order: the front goes next. A ring, so that handing one
    // out (front to back) never allocates.
    std::unordered_map<std::string, eng::RingQueue<eng::EntityRef>> poolDictionary;

    static void Describe(eng::TypeBuilder<ObjectPooler>& t);

    void OnCreate() override;
    void OnFirstFrame() override;

    // Activates, places and resets the copy whose turn has come; null (with a warning) when no
    // pool has that tag or the pool is empty. The pointer is for the duration of the call.
    eng::Entity* SpawnFromPool(std::string_view tag, eng::Vec3 position, eng::Quat rotation);

  private:
    void BuildPools();
};
