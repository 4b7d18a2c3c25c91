#pragma once
// The plain bullet: the base behaviour as it is.
#include "weapons/bullet_base.h"

class Normal_Bullet : public Bullet_Base {
  public:
    static void Describe(eng::TypeBuilder<Normal_Bullet>& t) { t.Base<Bullet_Base>(); }
};
