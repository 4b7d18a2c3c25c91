/*
 * Holds the pose arithmetic of a parent chain and the bookkeeping that keeps world values fresh.
 * Setters for world values convert into the parent's space and end in the local setters, which go
 * through Touch. Touch stamps the change, lists the transform with its world and drops the kept
 * values of the subtree. Getters such as position and rotation compute on first read and store the
 * result through Keep, so code that writes a local field directly must call Touch as well.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/base/assert.h"
#include "platform/base/mathx.h"
#include "platform/base/portable_math.h"
#include "platform/core/entity.h"
#include "platform/core/world.h"

namespace eng {
namespace {
// Shared by the transforms of all worlds, so stamps compare across them; the first change gets 1,
// and 0 means never changed.
uint64_t g_stamp = 0;
}

uint64_t Transform::CurrentStamp() {
    return g_stamp;
}

Transform::~Transform() {
    if (moveListed_) owner_->world().ForgetMoved(*this);
}

// Only this transform is stamped and listed, not its children; they see the change through
// lastChange, which takes the maximum up the chain.
void Transform::Touch() {
    stamp_ = ++g_stamp;
    if (!moveListed_) owner_->world().NoteMoved(*this);
    Forget();
}

void Transform::Forget() {
    // Keep sets keeps_ on all ancestors, so false here means nothing below holds a value and the
    // subtree can be skipped. Repeated moves without a read in between therefore cost no walk.
    if (!keeps_) return;
    keeps_ = false;
    kept_ = 0;
    for (Transform* c : children_) c->Forget();
}

void Transform::Keep(uint8_t what) const {
    kept_ |= what;
    // Stops at the first ancestor already flagged, since those above it are flagged too. If an
    // ancestor were left out, its Forget would stop early and leave a stale value here.
    for (const Transform* t = this; t && !t->keeps_; t = t->parent_) t->keeps_ = true;
}

uint64_t Transform::lastChange() const {
    if (kept_ & kStamp) return chainStamp_;
    // With an own stamp of 5 and a parent chain at 9 the result is 9.
    chainStamp_ = parent_ ? std::max(stamp_, parent_->lastChange()) : stamp_;
    Keep(kStamp);
    return chainStamp_;
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Touch();
}

void Transform::SetLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    Touch();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    Touch();
    // Must follow Touch, which assigns the new stamp.
    scaleStamp_ = stamp_;
}

uint64_t Transform::scaleChange() const {
    if (kept_ & kScaleStamp) return chainScaleStamp_;
    chainScaleStamp_ = parent_ ? std::max(scaleStamp_, parent_->scaleChange()) : scaleStamp_;
    Keep(kScaleStamp);
    return chainScaleStamp_;
}

Vec3 Transform::localEulerAngles() const {
    return EulerFromQuat(localRotation_);
}
void Transform::SetLocalEulerAngles(Vec3 degrees) {
    SetLocalRotation(QuatFromEuler(degrees));
}

Mat4 Transform::localToWorld() const {
    // Applies scale first, then rotation, then translation, matching TransformPoint. The matrix is
    // not kept: each call walks the chain.
    Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::toMat4(localRotation_) *
                 glm::scale(Mat4(1), localScale_);
    return parent_ ? parent_->localToWorld() * local : local;
}

Mat4 Transform::worldToLocal() const {
    return glm::inverse(localToWorld());
}

// Each worked out exactly as a walk up the chain would, so a kept value is the same to the bit.
Vec3 Transform::position() const {
    if (kept_ & kPosition) return worldPosition_;
    worldPosition_ = parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
    Keep(kPosition);
    return worldPosition_;
}

Quat Transform::rotation() const {
    if (kept_ & kRotation) return worldRotation_;
    worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
    Keep(kRotation);
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    if (kept_ & kScale) return worldScale_;
    worldScale_ = parent_ ? parent_->lossyScale() * localScale_ : localScale_;
    Keep(kScale);
    return worldScale_;
}

void Transform::SetPosition(Vec3 p) {
    // The parent's inverse turns the world point into a local one; a root's local position already
    // is its world position.
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::eulerAngles() const {
    return EulerFromQuat(rotation());
}
void Transform::SetEulerAngles(Vec3 degrees) {
    SetRotation(QuatFromEuler(degrees));
}

Vec3 Transform::forward() const {
    return rotation() * Vec3(0, 0, 1);
}
Vec3 Transform::right() const {
    return rotation() * Vec3(1, 0, 0);
}
Vec3 Transform::up() const {
    return rotation() * Vec3(0, 1, 0);
}

void Transform::SetForward(Vec3 direction) {
    if (glm::length(direction) < 1e-6f) return;
    SetRotation(LookRotation(glm::normalize(direction), Vec3(0, 1, 0)));
}

void Transform::Translate(Vec3 delta, Space space) {
    // A Self delta is turned by the world rotation but not scaled, so its length stays in world
    // units.
    SetPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
    Quat r = QuatFromEuler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * rotation());
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    if (glm::length(axis) < 1e-6f) return;
    Quat r = AngleAxis(glm::radians(degrees), glm::normalize(axis));
    // Turns the offset from the point, then adds the point back: 180 degrees about y around
    // (1,0,0) takes (3,0,0) to (-1,0,0).
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
    Vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(LookRotation(glm::normalize(dir), worldUp));
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = localRotation_ * (localScale_ * local) + localPosition_;
    return parent_ ? parent_->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // Undoes the outermost ancestor first, then each level in reverse order of TransformPoint:
    // with position x 5 and scale 2, world x 7 gives (7 - 5) / 2 = 1. An axis of zero scale yields
    // 0 instead of dividing by zero.
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vec3 s = localScale_;
    Vec3 unrot = glm::inverse(localRotation_) * (p - localPosition_);
    return Vec3(s.x != 0 ? unrot.x / s.x : 0, s.y != 0 ? unrot.y / s.y : 0, s.z != 0 ? unrot.z / s.z : 0);
}

Vec3 Transform::TransformDirection(Vec3 local) const {
    return rotation() * local;
}
Vec3 Transform::InverseTransformDirection(Vec3 world) const {
    return glm::inverse(rotation()) * world;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

int Transform::siblingIndex() const {
    if (!parent_) return -1;
    auto& c = parent_->children_;
    return int(std::find(c.begin(), c.end(), this) - c.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& c = parent_->children_;
    c.erase(std::find(c.begin(), c.end(), this));
    // Clamped after the removal, so the index counts places among the remaining siblings: with
    // three children, 9 becomes 2, the last place.
    index = std::clamp(index, 0, int(c.size()));
    c.insert(c.begin() + index, this);
}

// Descends one name per step, taking the first match in sibling order. An empty path returns this
// transform, a missing name null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->entity().name() == part) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    // IsChildOf counts the transform itself, so this also rules out being one's own parent; a loop
    // would make the chain walks endless.
    ENG_ASSERT(!parent || !parent->IsChildOf(*this), "cannot parent an object under its own subtree");
    owner_->world().ReparentEntity(*owner_, parent ? &parent->entity() : nullptr, keepWorldPose);
}

}  // namespace eng
