#pragma once
// The share of the level's track run so far, on a slider of the heads-up display: the track is
// the line from where the rig starts through each corner to the finish line.
#include <vector>

#include "platform/base/types.h"
#include "platform/ui/ui_slider.h"
#include "ui/kt_ui_elements.h"

// A path of points on the ground (y is ignored) and where along it a point lies.
class TrackPath {
  public:
    // The path from `start` through the corners (taken nearest first) to `finish`.
    static TrackPath Through(eng::Vec3 start, std::vector<eng::Vec3> corners, eng::Vec3 finish);
    float Length() const { return length_; }
    // 0 at the start to 1 at the finish: the point's nearest place on the path, by distance along it.
    float ShareAt(eng::Vec3 point) const;
    const std::vector<eng::Vec2>& points() const { return points_; }

  private:
    std::vector<eng::Vec2> points_;
    float length_ = 0;
};

class LevelProgress : public KT::UI::KT_UIElements {
  public:
    eng::Ref<eng::Slider> bar;  // set to the share run, from 0 to 1

    static void Describe(eng::TypeBuilder<LevelProgress>& t);
    void SetValues() override;
    void OnFrame() override;

    float Share() const { return share_; }

  private:
    // The track is read once the rig stands at its start; false while there is no rig or finish.
    bool BuildPath();

    bool built_ = false;
    // The rig last searched from: a scene without a finish is searched once per rig, not per frame
    // (the search walks every object).
    eng::EntityRef searchedFor_;
    TrackPath path_;
    float share_ = 0;  // never goes back: sideways steps near a corner must not shrink the bar
};
