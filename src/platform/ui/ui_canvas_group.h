#pragma once
// Settings that apply to a UI subtree: the group's object and everything below it.
//
// Scene fields:
//   alpha           0..1, multiplies the drawn alpha; nested groups multiply
//   interactable    false makes every button below unclickable
//   blocksRaycasts  false makes the subtree transparent to the pointer (it catches nothing)
// A disabled group (or one on an inactive object) has no effect.
#include "platform/core/reflect.h"

namespace eng {

class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    static void Describe(TypeBuilder<CanvasGroup>& t);

    // Over the enabled groups on `e` and its ancestors.
    static float AlphaAt(const Entity& e);          // product of alphas, clamped to 0..1
    static bool InteractableAt(const Entity& e);    // none is non-interactable
    static bool BlocksRaycastsAt(const Entity& e);  // none lets the pointer through
};

}  // namespace eng
