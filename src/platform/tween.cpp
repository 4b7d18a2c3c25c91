/*
 * Gives the tween system empty bodies, so ticking or clearing changes nothing.
 */
#include "platform/tween.h"

namespace eng {
TweenSystem::~TweenSystem() = default;
void TweenSystem::Tick(float, float) {}
void TweenSystem::Clear() {}
}  // namespace eng
