#pragma once
// A scene object's pose: local position, rotation and scale relative to its parent.
// World values are worked out by walking the parent chain the first time they are read, then
// kept until this transform or one above it changes: a change forgets what is kept at and
// below it (a pooled bullet's pose is read by its own step, the physics push and the
// renderer, and was worked out each time). Every change bumps a global stamp and puts the
// transform on its world's list of moved transforms (once until the list is taken), so the
// physics step pushes only what moved.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace eng {

class Entity;

enum class Space { World, Self };

class Transform {
  public:
    explicit Transform(Entity& owner) : owner_(&owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Entity& entity() const { return *owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    Vec3 localEulerAngles() const;  // degrees, each in [0, 360)
    void SetLocalEulerAngles(Vec3 degrees);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;  // product of the chain's scales, ignoring skew
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetPositionAndRotation(Vec3 p, Quat q);
    Vec3 eulerAngles() const;  // world rotation in degrees
    void SetEulerAngles(Vec3 degrees);

    Vec3 forward() const;  // world +z
    Vec3 right() const;    // world +x
    Vec3 up() const;       // world +y
    void SetForward(Vec3 direction);

    void Translate(Vec3 delta, Space space = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void RotateAround(Vec3 point, Vec3 axis, float degrees);
    void LookAt(Vec3 target, Vec3 worldUp = Vec3(0, 1, 0));

    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const;  // rotation only
    Vec3 InverseTransformDirection(Vec3 world) const;

    Transform* parent() const { return parent_; }
    // Re-parents; with keepWorldPose the world pose is kept, else the local one.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    size_t childCount() const { return children_.size(); }
    Transform& child(size_t i) const { return *children_[i]; }
    const std::vector<Transform*>& children() const { return children_; }
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    Transform* Find(std::string_view path) const;  // "Child/Grandchild" by names

    // The latest change stamp of this transform or any ancestor.
    uint64_t lastChange() const;
    // This transform's own latest change, and the latest scale change of it or any ancestor.
    uint64_t stamp() const { return stamp_; }
    uint64_t scaleChange() const;
    static uint64_t CurrentStamp();
    // A mark the physics step sets on moved transforms and those below them, and clears once
    // their poses are pushed; kept here, where the step reads the object's layer anyway.
    bool moveMarked() const { return moveMarked_; }
    void SetMoveMarked(bool marked) { moveMarked_ = marked; }

  private:
    friend class World;
    void Touch();
    // Drops the world values kept here and below.
    void Forget();
    // Marks a world value kept; this transform and those above now have something to forget.
    void Keep(uint8_t what) const;
    enum : uint8_t { kPosition = 1, kRotation = 2, kScale = 4, kStamp = 8, kScaleStamp = 16 };

    Entity* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    uint64_t stamp_ = 0;
    uint64_t scaleStamp_ = 0;
    bool moveListed_ = false;  // on the world's moved list, at moveIndex_
    bool moveMarked_ = false;
    uint32_t moveIndex_ = 0;
    // World values as last worked out; `kept_` says which hold. `keeps_` is false only when
    // nothing is kept here or anywhere below, so forgetting stops there.
    mutable uint8_t kept_ = 0;
    mutable bool keeps_ = false;
    mutable Vec3 worldPosition_{0};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1};
    mutable uint64_t chainStamp_ = 0;
    mutable uint64_t chainScaleStamp_ = 0;
};

}  // namespace eng
