/*
 * Turns the entity tree into a flat draw list. Collect resets the per-frame state (list, ground
 * layer, building preview) and starts CollectEntity on the active roots. That walks depth first:
 * renderers are added on the way down, colliders are decided on the way back, once it is known
 * what the children drew. ShadowUnder finds the ground below a moving shape and AddShadow lays a
 * dark disc there. The helpers read members that Collect sets, so they work only within a Collect
 * call.
 */
#include "app/viewer/scene_collector.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "app/screen/frame_scan.h"
#include "app/viewer/effect_shapes.h"
#include "app/viewer/scene_renderer.h"
#include "enemies/skinned_mesh_renderer.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/mesh_renderer.h"
#include "platform/ui/ui_canvas.h"
#include "sandbox/building_placement.h"
#include "squad/player_base.h"
#include "weapons/gun_base.h"

namespace app {
namespace {

using eng::Color;
using eng::Mat4;
using eng::Vec3;

// Mixes 30% of the own colour with 70% of the signal and sets alpha to 0.65 whatever it was. White
// on a free spot becomes about (0.41, 0.93, 0.48).
Color PreviewTint(Color c, bool blocked) {
    Color signal = blocked ? Color{0.95f, 0.15f, 0.1f, 1} : Color{0.15f, 0.9f, 0.25f, 1};
    return {c.r * 0.3f + signal.r * 0.7f, c.g * 0.3f + signal.g * 0.7f, c.b * 0.3f + signal.b * 0.7f, 0.65f};
}

// Colours of colliders drawn for objects that have no renderer, by what they are.
Color FallbackColor(const eng::Entity& e) {
    const auto& layers = e.world().layerNames;
    // A layer number outside the name table gives no name, so the tags alone decide.
    const std::string& layer =
        e.layer() >= 0 && e.layer() < int(layers.size()) ? layers[size_t(e.layer())] : "";
    // The first match wins: an object tagged Enemy on the Ground layer gets the ground's colour.
    if (e.CompareTag("Floor") || e.CompareTag("Ground") || layer == "Ground") return {0.46f, 0.55f, 0.42f, 1};
    if (layer == "Unwalkable") return {0.52f, 0.46f, 0.4f, 1};
    if (e.CompareTag("Enemy") || e.CompareTag("Titan")) return {0.85f, 0.2f, 0.15f, 1};
    if (e.CompareTag("Player")) return {0.2f, 0.45f, 0.95f, 1};
    return {0.62f, 0.62f, 0.66f, 1};
}

// Type records looked up once, so that CollectEntity can tell components apart by comparing
// addresses instead of casting each one.
struct TypeIds {
    const eng::TypeInfo* mesh = &eng::TypeOf<eng::MeshRenderer>();
    const eng::TypeInfo* skin = &eng::TypeOf<SkinnedMeshRenderer>();
    const eng::TypeInfo* box = &eng::TypeOf<eng::BoxCollider>();
    const eng::TypeInfo* sphere = &eng::TypeOf<eng::SphereCollider>();
    const eng::TypeInfo* capsule = &eng::TypeOf<eng::CapsuleCollider>();
    const eng::TypeInfo* canvas = &eng::TypeOf<eng::UiCanvas>();
};
// Built on the first call, not during static initialisation.
const TypeIds& Ids() {
    static const TypeIds ids;
    return ids;
}

void AddMesh(DrawList& list, const eng::MeshRenderer& r, const Mat4& world, Color tint) {
    switch (r.shape) {
        case eng::MeshShape::Box:
            list.AddShape(kBox, glm::scale(world, r.size), tint);
            break;
        case eng::MeshShape::Sphere:
            list.AddShape(kSphere, glm::scale(world, r.size), tint);
            break;
        case eng::MeshShape::Cylinder:
            list.AddShape(kCylinder, glm::scale(world, r.size), tint);
            break;
        case eng::MeshShape::Plane:
            // The plane's vertices all lie at y = 0, so size.y has no say here.
            list.AddShape(kPlane, glm::scale(world, Vec3(r.size.x, 1, r.size.z)), tint);
            break;
        case eng::MeshShape::Capsule:
            list.AddCapsule(world, r.size.x, r.size.y, tint);
            break;
    }
}

}  // namespace

// drawnAbove tells the entity that an ancestor has a renderer; drawnHere tells the parent that
// this entity or something below it has one or is shown by its colliders. The caller passes
// drawnHere as false, and it stays so when a canvas ends the visit early.
void SceneCollector::CollectEntity(const eng::Entity& e, bool drawnAbove, bool& drawnHere) {
    const TypeIds& ids = Ids();
    // A building being placed shows whether it fits: green where it can go, red where it cannot.
    const bool wasPreview = inPreview_;
    if (&e == preview_) inPreview_ = true;
    // Puts the flag back on every way out, the early return for a canvas included. The preview
    // colour thus covers the placed building and its children but not the siblings visited next.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{inPreview_, wasPreview};
    bool ownRenderer = false;
    bool hasCollider = false;
    for (const auto& up : e.components()) {
        const eng::Component* c = up.get();
        const eng::TypeInfo* type = &c->type();
        // Leaves the children out too, since they are visited after this loop.
        if (type == ids.canvas) return;  // screen UI is the UI painter's
        if (type == ids.mesh) {
            auto* r = static_cast<const eng::MeshRenderer*>(c);
            // Set before the enabled test on purpose: an object whose renderer is switched off, or
            // a gun skipped below, must not reappear as its collider.
            ownRenderer = true;
            if (!r->enabled()) continue;
            // A member's gun is in its figure's hand.
            if (e.Get<Gun_Base>() && e.GetInParents<Player_Base>()) continue;
            Color tint = inPreview_ ? PreviewTint(r->color, previewBlocked_) : r->color;
            Mat4 world = glm::translate(e.transform().localToWorld(), r->center);
            if (r->shape != eng::MeshShape::Plane && !inPreview_) ShadowUnder(e, world, r->size);
            AddMesh(*list_, *r, world, tint);
        } else if (type == ids.skin) {
            ownRenderer = true;
            if (!c->enabled()) continue;
            if (!figures_.Add(*static_cast<const SkinnedMeshRenderer*>(c), *list_)) continue;
            // A soft shadow at the feet, about as wide as the figure, so it reads as standing
            // where it stands.
            Mat4 feet = e.transform().localToWorld();
            // The first column's length is the figure's scale along x: scale 1 gives a shadow 0.75
            // across, scale 2 gives 1.5.
            float across = 0.75f * glm::length(Vec3(feet[0]));
            AddShadow(Vec3(feet[3]), across, across);
        } else if (type == ids.box || type == ids.sphere || type == ids.capsule) {
            hasCollider = true;
        }
    }
    drawnHere = ownRenderer;
    bool drawnBelow = false;
    for (size_t i = 0; i < e.childCount(); ++i) {
        const eng::Entity* child = e.Child(i);
        if (!child->activeInHierarchy()) continue;
        bool childDrawn = false;
        CollectEntity(*child, drawnAbove || ownRenderer, childDrawn);
        drawnBelow = drawnBelow || childDrawn;
    }
    drawnHere = drawnHere || drawnBelow;
    if (!hasCollider) return;
    // Colliders stand in only if neither the entity, its ancestors nor its descendants have
    // something to show. A collider on the child of a drawn mesh therefore stays hidden.
    bool standIn = !ownRenderer && !drawnBelow && !drawnAbove;
    // Called even when standIn is false, because trigger volumes do not depend on it.
    CollectColliders(e, standIn);
    // Counts as drawn for the parents, so a parent's collider is not laid over its child's.
    if (standIn) drawnHere = true;
}

void SceneCollector::CollectColliders(const eng::Entity& e, bool standIn) {
    // Solid colliders stand in for objects that draw nothing (ground, walls, props), and trigger
    // volumes show on request.
    for (const auto& up : e.components()) {
        auto* col = dynamic_cast<const eng::Collider*>(up.get());
        if (!col || !col->enabled()) continue;
        bool volume = col->isTrigger;
        if (volume ? !showVolumes_ : !standIn) continue;
        Color tint = volume ? Color{0.3f, 0.9f, 1.0f, 0.18f} : FallbackColor(e);
        eng::ShapeDesc shape = col->Shape();
        Mat4 at = glm::translate(e.transform().localToWorld(), shape.center);
        switch (shape.kind) {
            case eng::ShapeKind::Box:
                list_->AddShape(kBox, glm::scale(at, shape.size), tint);
                break;
            case eng::ShapeKind::Sphere:
                // The unit sphere has a diameter of 1, so it is scaled by twice the radius.
                list_->AddShape(kSphere, glm::scale(at, Vec3(shape.radius * 2)), tint);
                break;
            case eng::ShapeKind::Capsule: {
                // AddCapsule takes the capsule as upright. A quarter turn about Z lays its Y axis
                // along X, one about X lays it along Z; axis 1 needs no turn.
                if (shape.axis == 0) at = glm::rotate(at, 1.5707963f, Vec3(0, 0, 1));
                if (shape.axis == 2) at = glm::rotate(at, 1.5707963f, Vec3(1, 0, 0));
                list_->AddCapsule(at, shape.radius * 2, shape.height, tint);
                break;
            }
            default:
                break;
        }
    }
}

void SceneCollector::AddShadow(Vec3 ground, float acrossX, float acrossZ) {
    // Lifted by 0.03 so that the disc does not flicker against the ground at the same depth.
    Mat4 m = glm::translate(Mat4(1), ground + Vec3(0, 0.03f, 0));
    list_->AddShape(kCylinder, glm::scale(m, Vec3(acrossX, 0.01f, acrossZ)), Color{0, 0, 0, 0.38f});
}

void SceneCollector::ShadowUnder(const eng::Entity& e, const Mat4& model, Vec3 size) {
    // Things that move (they carry a body or an animator) cast one; the track and its props stand
    // on the ground.
    bool moves = e.GetInParents<eng::Rigidbody>() || e.GetInParents<eng::Animator>();
    // Without a usable ground layer the mask is empty and nothing gets a shape shadow. Ground
    // objects are left out because the ray would find the ground they are themselves part of.
    if (groundMask_.bits == 0 || !moves || e.layer() == groundLayer_) return;
    // The footprint: the shape's box seen from above.
    Vec3 half(0);
    // Each box axis adds its reach along the world axes. A box of size 2 x 1 x 4 has half extents
    // (1, 0.5, 2); turned a quarter about Y it gives (2, 0.5, 1).
    for (int axis = 0; axis < 3; ++axis) half += glm::abs(Vec3(model[axis]) * size[axis] * 0.5f);
    if (half.x * half.z < 0.08f) return;  // bullets and sparks
    Vec3 from = Vec3(model[3]);
    eng::Hit hit;
    // Starts slightly above the shape's centre, so a centre lying right on the ground still has
    // the ground below it. The mask holds just the ground layer, so the object's own colliders on
    // other layers do not catch the ray.
    eng::Ray down{from + Vec3(0, 0.05f, 0), Vec3(0, -1, 0)};
    if (!eng::RaycastAsPushed(*world_, down, 60, groundMask_, hit)) return;
    // 2.2 times the half extent makes the disc 10% wider than the footprint, so a rim shows around
    // the shape.
    AddShadow(hit.point, half.x * 2.2f, half.z * 2.2f);
}

void SceneCollector::Collect(const eng::World& world, const FrameScan& scan, const SceneDrawOptions& options,
                             DrawList& list) {
    list.Clear();
    // Borrowed from the caller, like world_ below, and set anew on each call.
    list_ = &list;
    showVolumes_ = options.triggerVolumes;
    const BuildingPlacement* placer = scan.placer();
    // Null when nothing is being placed; no entity's address matches it then, and the tree is
    // drawn in its own colours.
    preview_ = placer ? placer->currentBuilding.Get() : nullptr;
    previewBlocked_ = placer && placer->hitBuilding;
    inPreview_ = false;
    // Ground for shadows: the physics is only asked where the ground lies below a point, on the
    // poses of its last step (drawing reads, it never pushes a pose).
    world_ = &world;
    groundLayer_ = -1;
    for (size_t i = 0; i < world.layerNames.size(); ++i)
        if (world.layerNames[i] == "Ground") groundLayer_ = int(i);
    // One bit per layer: layer 3 gives 8. Numbers from 32 up are kept out because shifting a
    // 32-bit value that far is undefined.
    groundMask_.bits = groundLayer_ >= 0 && groundLayer_ < 32 ? 1u << groundLayer_ : 0;
    // Has to come before the walk, which adds figures through figures_.
    figures_.BeginFrame(world);
    for (const eng::Entity* root : world.roots()) {
        if (!root->activeInHierarchy()) continue;
        bool drawn = false;
        CollectEntity(*root, false, drawn);
    }
    CollectBursts(scan, list);
    if (options.debugShapes) CollectDebugShapes(list);
}

}  // namespace app
