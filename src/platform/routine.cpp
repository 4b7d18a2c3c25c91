/*
 * Gives the scheduler's members empty bodies, so calling them changes nothing.
 */
#include "platform/routine.h"

namespace eng {
RoutineScheduler::~RoutineScheduler() = default;
void RoutineScheduler::Tick() {}
void RoutineScheduler::EndForEntity(Entity&) {}
void RoutineScheduler::Clear() {}
}  // namespace eng
