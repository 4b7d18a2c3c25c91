/*
 * Supplies the engine's built-in parts to two separate receivers: component types go to a
 * TypeRegistry, and running services go to a World. The two functions share no state and do not
 * call each other. Both are plain lists, so nothing registers itself from elsewhere in this file,
 * and adding an engine component or service means adding its header and its line here.
 */
#include "platform/engine_types.h"

#include "platform/core/application.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/audio_source.h"
#include "platform/presentation/camera_brain.h"
#include "platform/presentation/camera_brain_settings.h"
#include "platform/presentation/camera_framing.h"
#include "platform/presentation/debug_draw.h"
#include "platform/presentation/feedback_player.h"
#include "platform/presentation/ik_rig.h"
#include "platform/presentation/mesh_renderer.h"
#include "platform/presentation/particle_effect.h"
#include "platform/presentation/virtual_camera.h"
#include "platform/presentation/virtual_camera_parts.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_canvas_group.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_text_label.h"

namespace eng {

// The type is passed as a template argument alone and no object is made here, so each class must
// be fully declared by the headers above.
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
    registry.Register<CameraFraming>();
    registry.Register<FeedbackPlayer>();
    registry.Register<IKRig>();
    registry.Register<MeshRenderer>();
}

// Each service is handed over in a unique_ptr, so ownership leaves this function at once. Physics,
// UI and the camera brain also receive a reference to the world they are added to, while debug
// drawing is built without one.
void InstallEngineSystems(World& world) {
    world.AddSystem(std::make_unique<PhysicsSystem>(world));
    world.AddSystem(std::make_unique<UiSystem>(world));
    world.AddSystem(std::make_unique<CameraBrain>(world));
    world.AddSystem(std::make_unique<DebugDrawSystem>());
}

}  // namespace eng
