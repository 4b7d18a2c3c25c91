#pragma once
// Skeletons and keyframed clips for the figures the viewer draws, read from a content file.
// Headless nothing is posed; the window asks for the pose an animator shows and draws it.
//
// The file (JSON):
//   "paints":    { name: { "color": [r, g, b], "tint": bool } }  tint: multiplied by the figure's colour
//   "skeletons": { name: [ { "joint", "parent", "at": [x, y, z],
//                            "parts": [ { "size", "center", "paint" } ] } ] }
//   "clips":     { name: { "loop": bool, "keys": { joint: [[t, pitch, yaw, roll], ...] },
//                          "root": [[t, x, y, z], ...] } }
// Rules:
// - Every skeleton lists the same joints in the same order (clips are shared between them);
//   the first joint is the root, at the figure's feet; a parent comes before its children.
// - Key times run 0..1 over the clip (the animator's normalized time); angles are degrees,
//   applied in the joint's frame. A joint without keys keeps its rest rotation (none).
// - "root" moves the whole figure (a jump, a fall to the ground), in the figure's units.
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace eng {

class Animator;

struct FigurePaint {
    std::string name;
    Color color{1, 1, 1, 1};
    bool tint = false;  // multiplied by the figure's own colour
};

// A box that moves with one joint, in that joint's frame.
struct FigurePart {
    Vec3 size{0.1f};
    Vec3 center{0};
    int paint = 0;
};

struct FigureJoint {
    std::string name;
    int parent = -1;  // -1 for the root
    Vec3 at{0};       // where the joint sits in its parent's frame
    std::vector<FigurePart> parts;
};

struct FigureSkeleton {
    std::string name;
    std::vector<FigureJoint> joints;
};

struct ClipKey {
    float t = 0;
    Quat rotation{1, 0, 0, 0};
};

struct RootKey {
    float t = 0;
    Vec3 offset{0};
};

struct FigureClip {
    std::string name;
    bool loop = true;
    std::vector<std::vector<ClipKey>> tracks;  // one per joint, empty where a joint has no keys
    std::vector<RootKey> root;
};

// A figure's joints at one moment: rotations in their parents' frames and the root's offset.
struct FigurePose {
    std::vector<Quat> rotations;
    Vec3 rootOffset{0};
};

class FigureClips {
  public:
    // Reads the file's text; false with a message naming `source`.
    bool Load(std::string_view text, const std::string& source, std::string& error);

    const std::vector<FigurePaint>& paints() const { return paints_; }
    const std::vector<FigureSkeleton>& skeletons() const { return skeletons_; }
    const FigureSkeleton* FindSkeleton(std::string_view name) const;
    const FigureClip* FindClip(std::string_view name) const;
    // The clip "prefix/name" when there is one, else "name" (a kind's own run before the shared one).
    const FigureClip* FindClip(std::string_view prefix, std::string_view name) const;
    int JointIndex(std::string_view name) const;
    size_t jointCount() const { return jointNames_.size(); }

    // The rest pose: every rotation none, no root offset.
    void RestPose(FigurePose& pose) const;
    // Adds the clip at time t (loops wrap, others hold their ends) with that weight over pose.
    void Blend(const FigureClip& clip, float t, float weight, FigurePose& pose) const;
    // Turns every joint further by the clip at time t, scaled by weight (a recoil over a run).
    void Overlay(const FigureClip& clip, float t, float weight, FigurePose& pose) const;
    // What an animator shows: its state's clip (by the state's name, see FindClip) at its time,
    // faded into the next state's during a cross-fade. False when no clip names the state it shows.
    bool PoseOf(const Animator& animator, std::string_view prefix, FigurePose& pose) const;

    // Each joint's frame in the figure's frame (column-major 4x4), for that pose.
    void JointFrames(const FigureSkeleton& skeleton, const FigurePose& pose, std::vector<Mat4>& frames) const;

  private:
    std::vector<FigurePaint> paints_;
    std::vector<FigureSkeleton> skeletons_;
    std::vector<FigureClip> clips_;
    std::vector<std::string> jointNames_;
};

}  // namespace eng
