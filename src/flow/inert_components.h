#pragma once
// Components that scenes carry and that do nothing in play.
#include "platform/core/reflect.h"

class TestCompression : public eng::Component {};

// An empty component that scenes carry.
class Extensions : public eng::Component {};
