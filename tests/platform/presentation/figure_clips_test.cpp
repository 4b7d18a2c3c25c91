/*
 * Loads figures from JSON text and checks the way from file to picture: skeletons and clips are
 * read, a clip is blended into a pose at a given time, and the pose is turned into one matrix per
 * joint. Blend adds to a pose that RestPose has prepared, and JointFrames then chains the joints
 * from the root. PoseOf does the blending for an Animator, taking the clips by the names of its
 * states. Most tests share one small file, in which the arm is joint 1.
 */
#include "platform/presentation/figure_clips.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/mathx.h"
#include "platform/core/world.h"
#include "platform/presentation/animator.h"

namespace eng {
namespace {

// Two joints: the root at the feet and an arm one unit above it.
const char* kFile = R"({
  "paints": { "body": { "color": [1, 1, 1], "tint": true } },
  "skeletons": {
    "small": [ { "joint": "root" },
               { "joint": "arm", "parent": "root", "at": [0, 1, 0],
                 "parts": [ { "size": [0.1, 0.5, 0.1], "center": [0, -0.25, 0], "paint": "body" } ] } ] },
  "clips": {
    "Swing": { "keys": { "arm": [[0, 0, 0, 0], [0.5, 90, 0, 0], [1, 0, 0, 0]] } },
    "Drop":  { "loop": false, "keys": { "arm": [[0, 0, 0, 0], [1, -90, 0, 0]] },
               "root": [[0, 0, 0, 0], [1, 0, -1, 0]] },
    "big/Swing": { "keys": { "arm": [[0, 45, 0, 0], [1, 45, 0, 0]] } }
  }
})";

// Degrees within -180..180.
float Pitch(const Quat& q) {
    // Angles above 180 are brought down by a full turn, so 270 reads as -90 and can be compared
    // with the keys in the file.
    float p = EulerFromQuat(q).x;
    return p > 180 ? p - 360 : p;
}

TEST(FigureClips, ReadsSkeletonsPartsAndClips) {
    FigureClips clips;
    std::string error;
    ASSERT_TRUE(clips.Load(kFile, "figures.json", error)) << error;
    const FigureSkeleton* small = clips.FindSkeleton("small");
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(small->joints.size(), 2u);
    // Parents are stored as indices into the joint list; the root is joint 0.
    EXPECT_EQ(small->joints[1].parent, 0);
    ASSERT_EQ(small->joints[1].parts.size(), 1u);
    EXPECT_TRUE(clips.paints()[0].tint);
    EXPECT_NE(clips.FindClip("Swing"), nullptr);
    // A clip named "kind/name" belongs to that kind and is preferred for it. Kind "big" finds its
    // own Swing, while "other" falls back to the plain one.
    EXPECT_EQ(clips.FindClip("big", "Swing"), clips.FindClip("big/Swing"));
    EXPECT_EQ(clips.FindClip("other", "Swing"), clips.FindClip("Swing"))
        << "a kind without its own takes the shared";
    EXPECT_EQ(clips.FindClip("Walk"), nullptr);
}

// Each text has one defect, and the message must give both the file's name and the reason. Parents
// have to come before their children, and skeletons must agree on their joints, because a pose
// holds rotations by joint index without saying which skeleton it is for.
TEST(FigureClips, BadFilesAreRefusedWithTheReason) {
    struct Case {
        const char* name;
        const char* text;
        const char* reason;
    } cases[] = {
        {"not JSON", "{", "is not a JSON object"},
        {"no paints", R"({"skeletons": {}})", "\"paints\""},
        {"unknown paint", R"({"paints": {"a": {"color": [1, 1, 1]}}, "skeletons": {"s": [{"joint": "root",
           "parts": [{"size": [1, 1, 1], "paint": "b"}]}]}})",
         "known \"paint\""},
        {"parent after child",
         R"({"paints": {"a": {"color": [1, 1, 1]}}, "skeletons": {"s": [{"joint": "root"},
           {"joint": "x", "parent": "y"}, {"joint": "y", "parent": "root"}]}})",
         "not listed before it"},
        {"two roots", R"({"paints": {"a": {"color": [1, 1, 1]}}, "skeletons": {"s": [{"joint": "root"},
           {"joint": "x"}]}})",
         "wants a parent"},
        {"other joints", R"({"paints": {"a": {"color": [1, 1, 1]}}, "skeletons": {"s": [{"joint": "root"}],
           "t": [{"joint": "base"}]}})",
         "lists other joints"},
        {"unknown joint", R"({"paints": {"a": {"color": [1, 1, 1]}}, "skeletons": {"s": [{"joint": "root"}]},
           "clips": {"c": {"keys": {"leg": [[0, 1, 2, 3]]}}}})",
         "names joint \"leg\""},
        {"keys out of order",
         R"({"paints": {"a": {"color": [1, 1, 1]}}, "skeletons": {"s": [{"joint": "root"}]},
           "clips": {"c": {"keys": {"root": [[0.5, 0, 0, 0], [0.2, 0, 0, 0]]}}}})",
         "out of order"},
        {"short key", R"({"paints": {"a": {"color": [1, 1, 1]}}, "skeletons": {"s": [{"joint": "root"}]},
           "clips": {"c": {"keys": {"root": [[0.5, 0, 0]]}}}})",
         "not [t, x, y, z]"},
    };
    for (const Case& c : cases) {
        // A new object and an empty message for each case, so a reason cannot be left over from
        // the case before.
        FigureClips clips;
        std::string error;
        EXPECT_FALSE(clips.Load(c.text, "figures.json", error)) << c.name;
        EXPECT_NE(error.find("figures.json: "), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// Swing is 1 s long and loops: 1.5 s wraps to 0.5 s, the 90 degree key, and 2.0 s wraps to 0. At
// 0.25 s it is half way between the keys 0 and 90, so 45. Drop does not loop, so 3.0 s holds the
// last key, -90, and -1.0 s holds the first, 0.
TEST(FigureClips, LoopsWrapAndOthersHoldTheirEnds) {
    FigureClips clips;
    std::string error;
    ASSERT_TRUE(clips.Load(kFile, "figures.json", error)) << error;
    FigurePose pose;
    struct Case {
        const char* clip;
        float t;
        float pitch;
    } cases[] = {
        {"Swing", 0.5f, 90}, {"Swing", 1.5f, 90}, {"Swing", 2.0f, 0}, {"Swing", 0.25f, 45},
        {"Drop", 1.0f, -90}, {"Drop", 3.0f, -90}, {"Drop", -1.0f, 0},
    };
    for (const Case& c : cases) {
        // Starts every case from rest, so that no result leans on the pose left by the one before.
        clips.RestPose(pose);
        clips.Blend(*clips.FindClip(c.clip), c.t, 1, pose);
        EXPECT_NEAR(Pitch(pose.rotations[1]), c.pitch, 0.5f) << c.clip << " at " << c.t;
    }
    clips.RestPose(pose);
    clips.Blend(*clips.FindClip("Drop"), 1, 1, pose);
    // The clip's "root" track moves the whole figure, apart from the joint rotations.
    EXPECT_NEAR(pose.rootOffset.y, -1, 1e-5f);
}

TEST(FigureClips, JointFramesChainFromTheRoot) {
    FigureClips clips;
    std::string error;
    ASSERT_TRUE(clips.Load(kFile, "figures.json", error)) << error;
    FigurePose pose;
    clips.RestPose(pose);
    clips.Blend(*clips.FindClip("Drop"), 1, 1, pose);  // the arm turned -90 about x, the figure a unit down
    std::vector<Mat4> frames;
    clips.JointFrames(*clips.FindSkeleton("small"), pose, frames);
    ASSERT_EQ(frames.size(), 2u);
    // Column 3 of the matrix is the joint's position: the arm's 1 above the root plus the root's
    // -1 gives 0. The arm's own turn does not move its joint.
    EXPECT_NEAR(frames[1][3].y, 0, 1e-5f) << "the arm sits one unit above a root one unit down";
    // With w = 0 only the rotation acts on the vector. Turning (0, -1, 0) by -90 degrees about x
    // gives (0, 0, 1).
    Vec3 along = Vec3(frames[1] * Vec4(0, -1, 0, 0));
    EXPECT_NEAR(along.z, 1, 1e-4f) << "an arm hanging down points forward after -90 degrees of pitch";
}

TEST(FigureClips, AnAnimatorsCrossFadeBlendsItsTwoClips) {
    FigureClips clips;
    std::string error;
    ASSERT_TRUE(clips.Load(kFile, "figures.json", error)) << error;
    World world;
    Animator& a = world.Create("Figure").Add<Animator>();
    a.states = {{"Swing", 1}, {"Drop", 1, false}, {"Sit", 1}};
    // Short enough that the frame of 0.1 s below lands in the middle of the fade.
    a.transitionDuration = 0.2f;
    world.Frame(0.25f);  // Swing at a quarter: 45 degrees
    FigurePose pose;
    ASSERT_TRUE(clips.PoseOf(a, "", pose));
    EXPECT_NEAR(Pitch(pose.rotations[1]), 45, 1);

    a.SetTrigger("Drop");
    // A frame of no length lets the machine take the trigger without moving either clip.
    world.Frame(0.0f);  // the fade starts
    world.Frame(0.1f);  // half way through it
    ASSERT_TRUE(a.IsInTransition());
    ASSERT_TRUE(clips.PoseOf(a, "", pose));
    float pitch = Pitch(pose.rotations[1]);
    // Drop alone would give about -9 degrees at 0.1 s, so a positive pitch needs Swing in the mix.
    // Swing has no root track, so the negative offset below needs Drop: together they prove that
    // both clips are blended.
    EXPECT_GT(pitch, 0) << "half the swing's forward turn is still there";
    EXPECT_LT(pitch, 90);
    EXPECT_LT(pose.rootOffset.y, 0) << "the drop has begun";

    // Long enough to finish the fade before Play moves on to a state that has no clip.
    world.Frame(0.5f);
    a.Play("Sit");
    // The pose still holds the blend from above, so PoseOf has to overwrite it with the rest pose
    // even when it returns false.
    EXPECT_FALSE(clips.PoseOf(a, "", pose)) << "no clip names the state";
    EXPECT_NEAR(Pitch(pose.rotations[1]), 0, 1e-3f) << "the rest pose stands in";
}

}  // namespace
}  // namespace eng
