#include "app/screen/frame_scan.h"

#include "enemies/titan_enemy.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/presentation/particle_effect.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_text_label.h"
#include "powers/hell_blade.h"
#include "powers/timber.h"
#include "sandbox/building_placement.h"

namespace app {
namespace {

enum Kind : uint8_t {
    kEffect = 1,
    kLabel = 2,
    kSlider = 4,
    kTitan = 8,
    kPlacer = 16,
    kSweep = 32,
    kKnown = 128,  // looked at
};

}  // namespace

uint8_t FrameScan::KindsOf(const eng::Component& c) {
    // A component's type record is that of its own class (the record makes exactly that class),
    // so what a dynamic_cast says of one component holds for every component of its record.
    uint8_t& kinds = kinds_[&c.type()];
    if (kinds & kKnown) return kinds;
    kinds = kKnown;
    if (dynamic_cast<const eng::ParticleEffect*>(&c)) kinds |= kEffect;
    if (dynamic_cast<const eng::TextLabel*>(&c)) kinds |= kLabel;
    if (dynamic_cast<const eng::Slider*>(&c)) kinds |= kSlider;
    if (dynamic_cast<const Titan_Enemy*>(&c)) kinds |= kTitan;
    if (dynamic_cast<const BuildingPlacement*>(&c)) kinds |= kPlacer;
    if (dynamic_cast<const Timber*>(&c) || dynamic_cast<const HellBlade*>(&c)) kinds |= kSweep;
    return kinds;
}

void FrameScan::Visit(const eng::Entity& e) {
    if (!e.activeInHierarchy()) return;
    if (!camera_ && e.CompareTag("MainCamera"))
        if (const eng::Camera* c = e.Get<eng::Camera>(); c && c->IsLive()) camera_ = c;
    // Its components less those already destroyed, as the look-ups by type see them.
    components_.clear();
    e.GetAll(components_);
    for (eng::Component* c : components_) {
        uint8_t kinds = KindsOf(*c);
        if (kinds == kKnown) continue;
        if (kinds & kEffect) effects_.push_back(static_cast<eng::ParticleEffect*>(c));
        if (kinds & kLabel) labels_.push_back(static_cast<eng::TextLabel*>(c));
        if (kinds & kSlider) sliders_.push_back(static_cast<eng::Slider*>(c));
        if (kinds & kTitan) titans_.push_back(static_cast<Titan_Enemy*>(c));
        if ((kinds & kPlacer) && !placer_) placer_ = static_cast<const BuildingPlacement*>(c);
        if (kinds & kSweep) sweeping_ = true;
    }
    for (size_t i = 0; i < e.childCount(); ++i) Visit(*e.Child(i));
}

void FrameScan::Scan(const eng::World& world) {
    camera_ = nullptr;
    effects_.clear();
    labels_.clear();
    sliders_.clear();
    titans_.clear();
    placer_ = nullptr;
    sweeping_ = false;
    for (const eng::Entity* root : world.roots()) Visit(*root);
}

}  // namespace app
