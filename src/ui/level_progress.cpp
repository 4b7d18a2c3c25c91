/*
 * Each frame the rig's position is projected onto a flat line of points running from its start
 * through the turns to the finish, and the largest share reached so far is written to the slider.
 * The line is built once, on the first frame that has both a rig and an EndPoint; until then the
 * slider is left alone. SetValues runs the same step as a frame.
 */
#include "ui/level_progress.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "flow/game_manager.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "squad/turn.h"
#include "track/end_point.h"

namespace {
eng::Vec2 Ground(eng::Vec3 p) {
    return {p.x, p.z};
}
}  // namespace

TrackPath TrackPath::Through(eng::Vec3 start, std::vector<eng::Vec3> corners, eng::Vec3 finish) {
    TrackPath path;
    path.points_.push_back(Ground(start));
    // Corners come in the order the rig meets them: each next one is the nearest left.
    while (!corners.empty()) {
        eng::Vec2 from = path.points_.back();
        auto next = std::min_element(corners.begin(), corners.end(), [&](eng::Vec3 a, eng::Vec3 b) {
            return glm::distance(Ground(a), from) < glm::distance(Ground(b), from);
        });
        // Copied into the path before the erase below, which invalidates the iterator.
        path.points_.push_back(Ground(*next));
        corners.erase(next);
    }
    path.points_.push_back(Ground(finish));
    for (size_t i = 1; i < path.points_.size(); ++i)
        path.length_ += glm::distance(path.points_[i - 1], path.points_[i]);
    return path;
}

float TrackPath::ShareAt(eng::Vec3 point) const {
    // A path without length gives 0 here, so the division by length_ at the end never meets zero.
    if (points_.size() < 2 || !(length_ > 0)) return 0;
    eng::Vec2 p = Ground(point);
    float best = std::numeric_limits<float>::max(), along = 0, walked = 0;
    for (size_t i = 1; i < points_.size(); ++i) {
        eng::Vec2 a = points_[i - 1], b = points_[i];
        float len = glm::distance(a, b);
        // How far along the segment the closest spot lies, held to its ends. With a = (0,0), b =
        // (0,10) and p = (3,4) this is 40 / 100 = 0.4, so d is 3 and the spot lies 4 past
        // `walked`. Two equal points give 0 instead of dividing by zero.
        float t = len > 0 ? std::clamp(glm::dot(p - a, b - a) / (len * len), 0.0f, 1.0f) : 0;
        float d = glm::distance(p, a + (b - a) * t);
        if (d < best) {
            best = d;
            along = walked + t * len;
        }
        walked += len;
    }
    return std::clamp(along / length_, 0.0f, 1.0f);
}

void LevelProgress::Describe(eng::TypeBuilder<LevelProgress>& t) {
    t.Base<KT::UI::KT_UIElements>()
        .Field("bar", &LevelProgress::bar)
        .Doc("slider showing the share of the track run, 0 to 1")
        .Property("share", &LevelProgress::Share)
        .Doc("share of the track run so far, 0 to 1");
}

bool LevelProgress::BuildPath() {
    GameManager* game = GameManager::instance.Get();
    eng::Entity* rig = game ? game->mainPlayer.Get() : nullptr;
    if (!rig || searchedFor_.Get() == rig) return false;
    // Noted before the search, so a failed search also counts and is repeated only for a different
    // rig.
    searchedFor_ = rig;
    const EndPoint* finish = world().FindFirst<EndPoint>(true);
    if (!finish) return false;
    std::vector<Turn*> turns;
    world().FindAll(turns, true);
    std::vector<eng::Vec3> corners;
    for (const Turn* turn : turns) corners.push_back(turn->transform().position());
    path_ =
        TrackPath::Through(rig->transform().position(), std::move(corners), finish->transform().position());
    return true;
}

void LevelProgress::SetValues() {
    OnFrame();
}

void LevelProgress::OnFrame() {
    if (!built_) built_ = BuildPath();
    if (!built_) return;
    GameManager* game = GameManager::instance.Get();
    if (eng::Entity* rig = game ? game->mainPlayer.Get() : nullptr)
        share_ = std::max(share_, path_.ShareAt(rig->transform().position()));
    // The share is mapped onto the slider's own range: from 2 to 6, a share of 0.25 sets 3.
    if (eng::Slider* slider = bar.Get())
        slider->SetValue(slider->minValue() + share_ * (slider->maxValue() - slider->minValue()));
}
