/*
 * Reads skeletons, box parts and keyframed clips from JSON and turns them into joint poses and
 * matrices. Load resolves names to indexes: a part holds its paint's index, a joint its parent's,
 * and a clip has one track per shared joint name. PoseOf starts from the rest pose and blends in
 * the clips an animator shows; Overlay can then turn that pose further, and JointFrames chains the
 * result down a skeleton. Load has to come first, because pose sizes and track order both follow
 * the joint names it stores.
 */
#include "platform/presentation/figure_clips.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/base/mathx.h"
#include "platform/presentation/animator.h"

namespace eng {
namespace {

using nlohmann::json;

// Fails on a wrong length or a non-number. `out` may already hold the earlier components by then,
// so callers drop it on false.
bool ReadVec3(const json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return false;
        out[int(i)] = j[i].get<float>();
    }
    return true;
}

// Keys as [[t, a, b, c], ...], in time order, times within 0..1.
bool ReadKeys(const json& j, std::vector<std::pair<float, Vec3>>& out, std::string& why) {
    if (!j.is_array() || j.empty()) {
        why = "wants a list of [t, x, y, z] keys";
        return false;
    }
    float last = -1;
    for (const json& k : j) {
        if (!k.is_array() || k.size() != 4 || !k[0].is_number()) {
            why = "has a key that is not [t, x, y, z]";
            return false;
        }
        float t = k[0].get<float>();
        Vec3 v;
        if (!ReadVec3(json{k[1], k[2], k[3]}, v)) {
            why = "has a key that is not [t, x, y, z]";
            return false;
        }
        // Equal times pass, because only a step backwards fails. Two keys at 0.5 make a sudden
        // jump: Sample ends one span on the first and starts the next from the second.
        if (t < 0 || t > 1 || t < last) {
            why = "has key times outside 0..1 or out of order";
            return false;
        }
        last = t;
        out.emplace_back(t, v);
    }
    return true;
}

// The clip's time 0..1 from a running time that counts loops in its integer part.
float ClipTime(const FigureClip& clip, float t) {
    // Subtracting the floor also wraps negative times: 2.25 gives 0.25 and -0.25 gives 0.75.
    // Exactly 1 becomes 0, so a loop shows its start there.
    if (clip.loop) return t - std::floor(t);
    return std::clamp(t, 0.0f, 1.0f);
}

// Needs at least one key, in time order. Before the first key and after the last the end value
// holds, so a loop does not ease from its last key back to its first. Otherwise the first key at
// or after t closes the span: with keys at 0 and 0.8, t = 0.2 gives f = 0.25, eased to about
// 0.156. A span too short to divide by takes the later key.
template <typename Key, typename Value, typename Mix>
Value Sample(const std::vector<Key>& keys, float t, Value Key::*field, Mix mix) {
    if (t <= keys.front().t) return keys.front().*field;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].t) continue;
        float span = keys[i].t - keys[i - 1].t;
        float f = span > 1e-6f ? (t - keys[i - 1].t) / span : 1;
        // Eased between keys, so a swing slows at its ends as a limb does.
        f = f * f * (3 - 2 * f);
        return mix(keys[i - 1].*field, keys[i].*field, f);
    }
    return keys.back().*field;
}

// q and -q are the same rotation, so flipping b when the dot product is negative takes the shorter
// way round. It also keeps the sum of two unit quaternions away from zero length, which normalize
// could not handle.
Quat Nlerp(Quat a, Quat b, float f) {
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(a * (1 - f) + b * f);
}

}  // namespace

// The order of sections matters: parts look up paints already read, and clips need the joint names
// the skeletons set. The parser is told not to throw, so bad JSON arrives as a discarded value.
// Text that is not a JSON object leaves the old content in place; a later failure leaves the old
// content cleared and only part of the new one read.
bool FigureClips::Load(std::string_view text, const std::string& source, std::string& error) {
    json doc = json::parse(text, nullptr, false);
    auto fail = [&](const std::string& why) {
        error = source + ": " + why;
        return false;
    };
    if (doc.is_discarded() || !doc.is_object()) return fail("is not a JSON object");
    paints_.clear();
    skeletons_.clear();
    clips_.clear();
    jointNames_.clear();

    const json empty = json::object();
    const json& paints = doc.contains("paints") ? doc["paints"] : empty;
    if (!paints.is_object() || paints.empty()) return fail("wants \"paints\", an object of named paints");
    for (const auto& [name, p] : paints.items()) {
        FigurePaint paint;
        paint.name = name;
        Vec3 rgb;
        if (!p.is_object() || !p.contains("color") || !ReadVec3(p["color"], rgb))
            return fail("paint \"" + name + "\" wants \"color\": [r, g, b]");
        paint.color = {rgb.x, rgb.y, rgb.z, 1};
        paint.tint = p.contains("tint") && p["tint"].is_boolean() && p["tint"].get<bool>();
        paints_.push_back(paint);
    }
    auto paintIndex = [&](const std::string& name) {
        for (size_t i = 0; i < paints_.size(); ++i)
            if (paints_[i].name == name) return int(i);
        return -1;
    };

    const json& skeletons = doc.contains("skeletons") ? doc["skeletons"] : empty;
    if (!skeletons.is_object() || skeletons.empty())
        return fail("wants \"skeletons\", an object of joint lists");
    for (const auto& [name, list] : skeletons.items()) {
        FigureSkeleton skeleton;
        skeleton.name = name;
        std::string where = "skeleton \"" + name + "\"";
        if (!list.is_array() || list.empty()) return fail(where + " wants a list of joints");
        for (const json& j : list) {
            FigureJoint joint;
            if (!j.is_object() || !j.contains("joint") || !j["joint"].is_string())
                return fail(where + " has a joint without a \"joint\" name");
            joint.name = j["joint"].get<std::string>();
            std::string parent =
                j.contains("parent") && j["parent"].is_string() ? j["parent"].get<std::string>() : "";
            if (!parent.empty()) {
                // The joint being read is not in the list yet, so a parent must come earlier and a
                // joint cannot name itself. JointFrames relies on this to finish in one pass.
                for (size_t i = 0; i < skeleton.joints.size(); ++i)
                    if (skeleton.joints[i].name == parent) joint.parent = int(i);
                if (joint.parent < 0)
                    return fail(where + ": joint \"" + joint.name + "\" names parent \"" + parent +
                                "\", which is not listed before it");
            } else if (!skeleton.joints.empty()) {
                return fail(where + ": only the first joint is the root; \"" + joint.name +
                            "\" wants a parent");
            }
            if (j.contains("at") && !ReadVec3(j["at"], joint.at))
                return fail(where + ": joint \"" + joint.name + "\" wants \"at\": [x, y, z]");
            const json noParts = json::array();
            for (const json& p : j.contains("parts") ? j["parts"] : noParts) {
                FigurePart part;
                std::string paint = p.is_object() && p.contains("paint") && p["paint"].is_string()
                                        ? p["paint"].get<std::string>()
                                        : "";
                part.paint = paintIndex(paint);
                // `center` may be left out and keeps its default, but `size` and a paint found by
                // name are required. The stored index is therefore valid in paints_.
                if (!p.is_object() || !p.contains("size") || !ReadVec3(p["size"], part.size) ||
                    (p.contains("center") && !ReadVec3(p["center"], part.center)) || part.paint < 0)
                    return fail(where + ": joint \"" + joint.name +
                                "\" has a part that wants \"size\", \"center\" and a known \"paint\"");
                joint.parts.push_back(part);
            }
            skeleton.joints.push_back(std::move(joint));
        }
        // The first skeleton visited sets the joint names and their order, and the others must
        // match them exactly, since tracks and poses are indexed by joint number. The JSON library
        // visits object members sorted by key, so "first" means first by name, not by place in the
        // file.
        if (jointNames_.empty()) {
            for (const FigureJoint& joint : skeleton.joints) jointNames_.push_back(joint.name);
        } else {
            bool same = skeleton.joints.size() == jointNames_.size();
            for (size_t i = 0; same && i < jointNames_.size(); ++i)
                same = skeleton.joints[i].name == jointNames_[i];
            if (!same) return fail(where + " lists other joints than \"" + skeletons_.front().name + "\"");
        }
        skeletons_.push_back(std::move(skeleton));
    }

    const json& clips = doc.contains("clips") ? doc["clips"] : empty;
    if (!clips.is_object()) return fail("wants \"clips\", an object of named clips");
    for (const auto& [name, c] : clips.items()) {
        FigureClip clip;
        clip.name = name;
        std::string where = "clip \"" + name + "\"";
        if (!c.is_object()) return fail(where + " is not an object");
        // A clip loops unless the file gives a real boolean false; a missing or mistyped value
        // counts as true.
        clip.loop = !c.contains("loop") || !c["loop"].is_boolean() || c["loop"].get<bool>();
        // Sized up front so that a joint the clip leaves out has an empty track, which Blend reads
        // as rest and Overlay skips.
        clip.tracks.resize(jointNames_.size());
        const json& allKeys = c.contains("keys") ? c["keys"] : empty;
        if (!allKeys.is_object()) return fail(where + ": \"keys\" wants an object of joints");
        for (const auto& [joint, keys] : allKeys.items()) {
            int index = JointIndex(joint);
            if (index < 0) return fail(where + " names joint \"" + joint + "\", which no skeleton has");
            std::vector<std::pair<float, Vec3>> raw;
            std::string why;
            if (!ReadKeys(keys, raw, why)) return fail(where + ": joint \"" + joint + "\" " + why);
            for (const auto& [t, degrees] : raw)
                clip.tracks[size_t(index)].push_back({t, QuatFromEuler(degrees)});
        }
        if (c.contains("root")) {
            std::vector<std::pair<float, Vec3>> raw;
            std::string why;
            if (!ReadKeys(c["root"], raw, why)) return fail(where + ": \"root\" " + why);
            for (const auto& [t, offset] : raw) clip.root.push_back({t, offset});
        }
        clips_.push_back(std::move(clip));
    }
    return true;
}

const FigureSkeleton* FigureClips::FindSkeleton(std::string_view name) const {
    for (const FigureSkeleton& s : skeletons_)
        if (s.name == name) return &s;
    return nullptr;
}

const FigureClip* FigureClips::FindClip(std::string_view name) const {
    for (const FigureClip& c : clips_)
        if (c.name == name) return &c;
    return nullptr;
}

// Compares in place without building the joined name. The length test comes first so that the
// index and substr calls stay in range: "orc" and "run" need 3 + 1 + 3 = 7 characters, as in
// "orc/run".
const FigureClip* FigureClips::FindClip(std::string_view prefix, std::string_view name) const {
    if (!prefix.empty())
        for (const FigureClip& c : clips_) {
            std::string_view n = c.name;
            if (n.size() == prefix.size() + 1 + name.size() && n.substr(0, prefix.size()) == prefix &&
                n[prefix.size()] == '/' && n.substr(prefix.size() + 1) == name)
                return &c;
        }
    return FindClip(name);
}

int FigureClips::JointIndex(std::string_view name) const {
    for (size_t i = 0; i < jointNames_.size(); ++i)
        if (jointNames_[i] == name) return int(i);
    return -1;
}

void FigureClips::RestPose(FigurePose& pose) const {
    pose.rotations.assign(jointNames_.size(), Quat(1, 0, 0, 0));
    pose.rootOffset = Vec3(0);
}

// The clip must belong to this set, as its tracks index the pose directly. A joint without keys is
// pulled towards rest, so weight 1 replaces the whole pose. The root moves the same way: from 2
// towards 0 at weight 0.25 it lands on 1.5.
void FigureClips::Blend(const FigureClip& clip, float t, float weight, FigurePose& pose) const {
    if (pose.rotations.size() != jointNames_.size()) RestPose(pose);
    t = ClipTime(clip, t);
    weight = std::clamp(weight, 0.0f, 1.0f);
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const std::vector<ClipKey>& keys = clip.tracks[i];
        Quat target = keys.empty() ? Quat(1, 0, 0, 0) : Sample(keys, t, &ClipKey::rotation, Nlerp);
        pose.rotations[i] = Nlerp(pose.rotations[i], target, weight);
    }
    Vec3 offset = clip.root.empty() ? Vec3(0)
                                    : Sample(clip.root, t, &RootKey::offset,
                                             [](Vec3 a, Vec3 b, float f) { return a + (b - a) * f; });
    pose.rootOffset += (offset - pose.rootOffset) * weight;
}

// Unlike Blend, this adds to the pose, so joints without keys and a clip without root keys change
// nothing. The weight scales each turn from none up to the clip's full rotation.
void FigureClips::Overlay(const FigureClip& clip, float t, float weight, FigurePose& pose) const {
    if (pose.rotations.size() != jointNames_.size()) RestPose(pose);
    t = ClipTime(clip, t);
    weight = std::clamp(weight, 0.0f, 1.0f);
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const std::vector<ClipKey>& keys = clip.tracks[i];
        if (keys.empty()) continue;
        Quat turn = Nlerp(Quat(1, 0, 0, 0), Sample(keys, t, &ClipKey::rotation, Nlerp), weight);
        // Multiplying on the right turns the joint about its own axes as the pose already left
        // them. Normalizing keeps rounding errors from building up over several overlays.
        pose.rotations[i] = glm::normalize(pose.rotations[i] * turn);
    }
    if (!clip.root.empty())
        pose.rootOffset +=
            Sample(clip.root, t, &RootKey::offset, [](Vec3 a, Vec3 b, float f) { return a + (b - a) * f; }) *
            weight;
}

// The current state's clip goes in at full weight, then the next one fades over it by the
// transition weight. If only the next state has a clip, it takes full weight at once instead of
// fading up from rest; if only the current one has, it stays at full weight. With neither, the
// pose is left at rest.
bool FigureClips::PoseOf(const Animator& animator, std::string_view prefix, FigurePose& pose) const {
    RestPose(pose);
    const FigureClip* current = FindClip(prefix, animator.CurrentStateName());
    const FigureClip* next = animator.IsInTransition() ? FindClip(prefix, animator.NextStateName()) : nullptr;
    if (current) Blend(*current, animator.NormalizedTime(), 1, pose);
    if (next) Blend(*next, animator.NextNormalizedTime(), current ? animator.TransitionWeight() : 1, pose);
    return current || next;
}

// Walks the joints in order, so a parent's matrix is ready before its children multiply by it.
// Each local matrix rotates first and then moves to the joint's place. The root offset goes into
// the root alone and reaches the rest through the chain; joints beyond the pose's rotations get
// none.
void FigureClips::JointFrames(const FigureSkeleton& skeleton, const FigurePose& pose,
                              std::vector<Mat4>& frames) const {
    frames.resize(skeleton.joints.size());
    for (size_t i = 0; i < skeleton.joints.size(); ++i) {
        const FigureJoint& joint = skeleton.joints[i];
        Quat rotation = i < pose.rotations.size() ? pose.rotations[i] : Quat(1, 0, 0, 0);
        Vec3 at = joint.at + (joint.parent < 0 ? pose.rootOffset : Vec3(0));
        Mat4 local = glm::translate(Mat4(1), at) * glm::mat4_cast(rotation);
        frames[i] = joint.parent < 0 ? local : frames[size_t(joint.parent)] * local;
    }
}

}  // namespace eng
