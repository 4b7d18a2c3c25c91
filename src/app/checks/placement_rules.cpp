// Rules on what a level must have once and where things stand along its track.
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/checks/content_rules.h"
#include "app/checks/rule_context.h"
#include "flow/save_or_load_manager.h"
#include "platform/core/camera.h"
#include "track/end_point.h"
#include "track/shield_upgrade.h"
#include "track/upgrade_gate.h"
#include "weapons/gun_data.h"
#include "weapons/gun_upgrade.h"

namespace app {
namespace {

// How far along the track a point lies: the straights before its own in full, then along its
// own from where the rig enters it (negative behind the rig's start). None off every straight.
std::optional<float> Progress(const TrackWalk& walk, eng::Vec3 p) {
    std::optional<float> best;
    float bestAway = 0, before = 0;
    for (const Straight& s : walk.straights) {
        const float a = s.Along(p), l = s.Lateral(p);
        // Off its stretch, or off its band by more than a gate's width: not on this straight. The
        // first straight runs on behind the rig's start.
        const float behind = &s == &walk.straights.front() ? 0.0f : s.start - a;
        const float away = std::max({0.0f, behind, a - s.end}) + std::max({0.0f, l - s.hi, s.lo - l});
        if (away < 4 && (!best || away < bestAway)) {
            best = before + (a - s.start);
            bestAway = away;
        }
        before += s.end - s.start;
    }
    return best;
}

}  // namespace

void FinishLine(RuleContext& c) {
    const std::vector<EndPoint*> ends = c.InScene<EndPoint>();
    if (ends.empty()) {
        c.Add(nullptr, "no finish line (an EndPoint): the level can never be won");
        return;
    }
    if (ends.size() > 1)
        for (EndPoint* e : ends)
            c.Add(&e->entity(), std::to_string(ends.size()) + " finish lines (a level needs exactly one)");
}

void MainCamera(RuleContext& c) {
    for (eng::Camera* cam : c.InScene<eng::Camera>())
        if (cam->entity().CompareTag("MainCamera")) return;
    c.Add(nullptr, "no main camera (a Camera on an object tagged MainCamera): nothing of the level is drawn");
}

void SaveManager(RuleContext& c) {
    if (c.InScene<SaveOrLoadManager>().empty())
        c.Add(
            nullptr,
            "no save manager (SaveOrLoadManager): the level manager cannot store the level and logs so every "
            "frame");
}

void AlongTheTrack(RuleContext& c) {
    const TrackWalk& walk = c.walk();
    if (walk.straights.empty()) return;
    std::optional<float> finish;
    for (EndPoint* e : c.InScene<EndPoint>())
        if (std::optional<float> at = Progress(walk, e->transform().position());
            at && (!finish || *at < *finish))
            finish = at;
    auto place = [&](const eng::Entity& e, const char* what) {
        const std::optional<float> at = Progress(walk, e.transform().position());
        if (!at) return;
        if (*at < 0)
            c.Add(&e, std::string(what) + " stands " + Num(-*at) +
                          " behind the rig's start: the squad never meets it");
        else if (finish && *at > *finish + 0.5f)
            c.Add(&e, std::string(what) + " stands " + Num(*at - *finish) +
                          " past the finish line: the squad stops before it");
    };
    for (UpgradeGate* g : c.InScene<UpgradeGate>()) place(g->entity(), "the gate");
    for (GunUpgrade* p : c.InScene<GunUpgrade>()) place(p->entity(), "the pickup");
    for (GunData* p : c.InScene<GunData>()) place(p->entity(), "the pickup");
    for (ShieldUpgrade* p : c.InScene<ShieldUpgrade>()) place(p->entity(), "the pickup");
}

}  // namespace app
