#include "platform/engine_types.h"

#include "platform/animator.h"
#include "platform/application.h"
#include "platform/audio_source.h"
#include "platform/camera.h"
#include "platform/camera_brain.h"
#include "platform/camera_brain_settings.h"
#include "platform/collider.h"
#include "platform/debug_draw.h"
#include "platform/feedback_player.h"
#include "platform/ik_rig.h"
#include "platform/mesh_renderer.h"
#include "platform/particle_effect.h"
#include "platform/physics_system.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_canvas_group.h"
#include "platform/ui_image.h"
#include "platform/ui_rect.h"
#include "platform/ui_slider.h"
#include "platform/ui_system.h"
#include "platform/ui_text_label.h"
#include "platform/virtual_camera.h"
#include "platform/virtual_camera_parts.h"
#include "platform/world.h"

namespace eng {

void RegisterEngineTypes(TypeRegistry& registry) {
    registry.Register<Camera>();
    registry.Register<BoxCollider>();
    registry.Register<SphereCollider>();
    registry.Register<CapsuleCollider>();
    registry.Register<Rigidbody>();
    registry.Register<UiCanvas>();
    registry.Register<UiRect>();
    registry.Register<CanvasGroup>();
    registry.Register<Image>();
    registry.Register<Button>();
    registry.Register<TextLabel>();
    registry.Register<Slider>();
    registry.Register<Application>();
    registry.Register<Animator>();
    registry.Register<ParticleEffect>();
    registry.Register<AudioSource>();
    registry.Register<VirtualCamera>();
    registry.Register<VirtualCameraBody>();
    registry.Register<VirtualCameraAim>();
    registry.Register<VirtualCameraNoise>();
    registry.Register<CameraOffsetExtension>();
    registry.Register<CameraBrainSettings>();
    registry.Register<FeedbackPlayer>();
    registry.Register<IKRig>();
    registry.Register<MeshRenderer>();
}

void InstallEngineSystems(World& world) {
    world.AddSystem(std::make_unique<PhysicsSystem>(world));
    world.AddSystem(std::make_unique<UiSystem>(world));
    world.AddSystem(std::make_unique<CameraBrain>(world));
    world.AddSystem(std::make_unique<DebugDrawSystem>());
}

}  // namespace eng
