#pragma once
// What the viewer's painters look up in the world for a frame, found in one walk over the active
// objects instead of one walk (and a dynamic_cast per component) for each look-up: the main
// camera as World::mainCamera finds it, and the components of a few kinds in the order
// World::FindAll gives them. Whether a component is of a kind is learnt once per type.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {
class Camera;
class Component;
class Entity;
class ParticleEffect;
class Slider;
class TextLabel;
class World;
struct TypeInfo;
}  // namespace eng
class BuildingPlacement;
class Titan_Enemy;

namespace app {

class FrameScan {
  public:
    // Walks the world; what the last scan found stays valid until the world changes.
    void Scan(const eng::World& world);

    const eng::Camera* camera() const { return camera_; }
    const std::vector<eng::ParticleEffect*>& effects() const { return effects_; }
    const std::vector<eng::TextLabel*>& labels() const { return labels_; }
    const std::vector<eng::Slider*>& sliders() const { return sliders_; }
    const std::vector<Titan_Enemy*>& titans() const { return titans_; }
    // The first building placement (the sandbox's), or null.
    const BuildingPlacement* placer() const { return placer_; }
    // A sweeping power (a timber or a blade) is out.
    bool sweeping() const { return sweeping_; }

  private:
    void Visit(const eng::Entity& e);
    uint8_t KindsOf(const eng::Component& c);

    std::unordered_map<const eng::TypeInfo*, uint8_t> kinds_;
    std::vector<eng::Component*> components_;
    const eng::Camera* camera_ = nullptr;
    std::vector<eng::ParticleEffect*> effects_;
    std::vector<eng::TextLabel*> labels_;
    std::vector<eng::Slider*> sliders_;
    std::vector<Titan_Enemy*> titans_;
    const BuildingPlacement* placer_ = nullptr;
    bool sweeping_ = false;
};

}  // namespace app
