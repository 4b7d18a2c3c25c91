#pragma once
// Timed routines (C++20 coroutines) owned by components. PLACEHOLDER interface: the world
// relies on exactly these members; the full routine API is built beside them.
namespace eng {

class World;
class Entity;
struct Time;

class RoutineScheduler {
public:
    explicit RoutineScheduler(World& world) : world_(world) {}
    ~RoutineScheduler();
    // Frame step 4: resume due routines and fire due delayed calls, in start order.
    void Tick();
    // The object went inactive or is being destroyed: end its routines and delayed calls.
    void EndForEntity(Entity& entity);
    // Scene teardown: end everything.
    void Clear();

private:
    World& world_;
};

}  // namespace eng
