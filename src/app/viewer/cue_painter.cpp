/*
 * Draws short-lived marks over the game for what happens in a run: popups, bursts, flashes and the
 * steering hand. Update takes in new cues, dates them in real time, merges close losses and drops
 * expired ones; Paint then draws each live cue by its age. Update must come first in a frame,
 * since Paint measures age against the time it stored. Positions are worked out in the game's
 * pixels with y up, and turned into ImGui's units with y down only when drawn.
 */
#include "app/viewer/cue_painter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include <imgui.h>

#include "app/screen/frame_scan.h"
#include "app/viewer/ui_painter.h"
#include "flow/game_data.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/ui/ui_rect.h"
#include "squad/player_base.h"
#include "ui/steer_hint.h"

namespace app {
namespace {

constexpr double kPopupSeconds = 1.3;
constexpr double kBurstSeconds = 0.55;
constexpr double kFlashSeconds = 0.4;
constexpr double kHitSeconds = 0.12;
// Beyond this many, Update drops the oldest from the front of the list.
constexpr size_t kMostLive = 160;
constexpr double kMergeSeconds =
    0.6;  // losses this close together show as one  // a long fight must not grow the list without end

ImU32 Rgba(float r, float g, float b, float a) {
    // Clamped first, since a value out of range would spill into the neighbouring channels of the
    // packed colour.
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return IM_COL32(byte(r), byte(g), byte(b), byte(a));
}

// Seconds a cue stays on screen. Kinds with 0 are never put in live_, so Paint's division by this
// does not meet a zero.
double LifeOf(CueKind kind) {
    switch (kind) {
        case CueKind::GateGood:
        case CueKind::GateBad:
        case CueKind::Pickup:
        case CueKind::Loss:
            return kPopupSeconds;
        case CueKind::MemberHit:
            return kFlashSeconds;
        case CueKind::EnemyHit:
            return kHitSeconds;
        case CueKind::Kill:
            return kBurstSeconds;
        case CueKind::Win:
        case CueKind::Lose:
        case CueKind::Strike:  // felt, and seen as the strike itself
            return 0;
    }
    return 0;
}

// The squad's middle now, or `fallback` once it is gone.
eng::Vec3 SquadNow(const eng::World& world, eng::Vec3 fallback) {
    const GameData* data = GameData::instance.Get();
    // The game data is a single instance and may belong to another world than the one being
    // painted.
    if (!data || &data->world() != &world) return fallback;
    eng::Vec3 sum(0);
    int n = 0;
    // Members that are gone leave empty references, which count neither in the sum nor in n.
    for (const eng::Ref<Player_Base>& ref : data->allPlayers)
        if (const Player_Base* p = ref.Get()) {
            sum += p->transform().position();
            ++n;
        }
    return n ? sum / float(n) : fallback;
}

}  // namespace

void CuePainter::Update(const eng::World& world, double realTime) {
    now_ = realTime;
    const double worldNow = world.time().time;
    for (Cue& cue : RunCues::Since(seen_)) {
        // Advanced cue by cue, so each one is taken in only once.
        seen_ = cue.sequence;
        double life = LifeOf(cue.kind);
        // Born as long ago as the game says: a picture of a late frame shows only what is fresh.
        double born = realTime - std::max(0.0, worldNow - cue.time);
        // Done before the age test below, so the time of the last change is kept even when the cue
        // itself is too old to show.
        if (cue.kind == CueKind::GateGood || cue.kind == CueKind::GateBad || cue.kind == CueKind::Loss)
            lastSquadChange_ = std::max(lastSquadChange_, born);
        // A Kill that is already 0.6 s old is past its 0.55 s and is skipped.
        if (life <= 0 || realTime - born > life) continue;
        if (cue.kind == CueKind::Loss && MergeLoss(cue, born)) continue;
        // The cue is moved away here, so nothing after this may read it.
        live_.push_back({std::move(cue), born});
    }
    std::erase_if(live_, [&](const Live& l) { return realTime - l.born > LifeOf(l.cue.kind); });
    if (live_.size() > kMostLive) live_.erase(live_.begin(), live_.end() - long(kMostLive));
    // A quick swell and a slower settle.
    double t = realTime - lastSquadChange_;
    // Half a sine wave: 1 at the start, 1.45 after 0.225 s and back to 1 at 0.45 s.
    pulse_ = t >= 0 && t < 0.45 ? 1.0f + 0.45f * float(std::sin(t / 0.45 * 3.14159265)) : 1.0f;
}

bool CuePainter::MergeLoss(const Cue& cue, double born) {
    // Members falling one after another on a trap read as one growing "-7", not a column of "-1".
    for (auto it = live_.rbegin(); it != live_.rend(); ++it) {
        // Since a merge renews the birth time, the window runs from the latest loss: losses at 0,
        // 0.5 and 1.0 s all join one popup.
        if (it->cue.kind != CueKind::Loss || born - it->born > kMergeSeconds) continue;
        // Skips the sign in front of each number: "-3" and "-4" give 3 + 4, written back as "-7".
        int total = std::atoi(it->cue.text.c_str() + 1) + std::atoi(cue.text.c_str() + 1);
        it->cue.text = "-" + std::to_string(total);
        it->cue.squad = cue.squad;
        // Restarts the popup's rise and fade, so the new total stays readable for its full time.
        it->born = born;
        return true;
    }
    return false;
}

void CuePainter::Paint(const eng::World& world, const FrameScan& scan, ImDrawList& draw, const UiArea& area,
                       const FreeBand& band) {
    // At least one pixel each way, because the scale divides by it.
    screen_ = glm::max(area.screen, eng::Vec2(1));
    scale_ = area.display / screen_;
    offset_ = area.topLeft;
    // Holds only the popups of the latest Paint, with where and how strongly each was drawn.
    drawn_.clear();
    auto X = [&](float x) { return offset_.x + x * scale_.x; };
    // Flips y: on a screen 1000 high shown at 500, a y of 900 lands 50 below the area's top.
    auto Y = [&](float y) { return offset_.y + (screen_.y - y) * scale_.y; };
    const eng::Camera* camera = scan.camera();
    ImFont* font = font_ ? font_ : ImGui::GetFont();
    draw.PushClipRect(ImVec2(offset_.x, offset_.y),
                      ImVec2(offset_.x + area.display.x, offset_.y + area.display.y), true);
    // False when there is no camera, or when the point is nearer than the near plane or off the
    // screen; the mark is then left out.
    auto project = [&](eng::Vec3 p, eng::Vec2& out) {
        if (!camera) return false;
        eng::Vec3 s = camera->WorldToScreenPoint(p);
        if (s.z <= camera->nearClipPlane || s.x < 0 || s.x > screen_.x || s.y < 0 || s.y > screen_.y)
            return false;
        out = {s.x, s.y};
        return true;
    };
    const float unit = screen_.y * 0.01f;  // a hundredth of the screen's height
    int popupsStacked = 0;
    // Newest first, so the newest popup takes the lowest place and older ones stack above it.
    for (auto it = live_.rbegin(); it != live_.rend(); ++it) {
        const Live& l = *it;
        const Cue& c = l.cue;
        // Share of the cue's life gone by, from 0 to 1; all sizes and fades below follow it.
        float age = float((now_ - l.born) / LifeOf(c.kind));
        if (age < 0 || age > 1) continue;
        eng::Vec2 at;
        switch (c.kind) {
            case CueKind::GateGood:
            case CueKind::GateBad:
            case CueKind::Pickup:
            case CueKind::Loss: {
                bool good = c.kind == CueKind::GateGood, pickup = c.kind == CueKind::Pickup;
                if ((c.kind == CueKind::GateGood || c.kind == CueKind::GateBad) && age < 0.45f &&
                    project(c.at + eng::Vec3(0, 1.2f, 0), at)) {
                    // A burst where the gate stood.
                    float k = age / 0.45f, r = unit * (2 + 9 * k), a = 1 - k;
                    ImU32 col = good ? Rgba(0.4f, 1, 0.5f, a) : Rgba(1, 0.35f, 0.25f, a);
                    draw.AddCircle(ImVec2(X(at.x), Y(at.y)), r * scale_.y, col, 32, unit * 0.8f * scale_.y);
                    for (int i = 0; i < 10; ++i) {
                        // Ten rays a tenth of a turn apart, each crossing the ring from 0.7 to
                        // 1.25 of its radius.
                        float ang = float(i) * 0.6283185f + 0.3f;
                        ImVec2 a0(X(at.x + std::cos(ang) * r * 0.7f), Y(at.y + std::sin(ang) * r * 0.7f));
                        ImVec2 a1(X(at.x + std::cos(ang) * r * 1.25f), Y(at.y + std::sin(ang) * r * 1.25f));
                        draw.AddLine(a0, a1, col, unit * 0.5f * scale_.y);
                    }
                }
                // The popup hangs over the squad as it moves on, not over the spot where the cue
                // arose.
                eng::Vec3 squad = SquadNow(world, c.squad);
                eng::Vec2 base;
                if (!camera) break;
                eng::Vec3 s = camera->WorldToScreenPoint(squad + eng::Vec3(0, 2.6f, 0));
                // With the squad behind the near plane the projection means nothing, so a fixed
                // place near the middle stands in.
                base = s.z > camera->nearClipPlane ? eng::Vec2(s.x, s.y)
                                                   : eng::Vec2(screen_.x * 0.5f, screen_.y * 0.4f);
                // Pops in from 0.7 of its size and reaches the full size at 15 percent of its
                // life, with no jump at the change.
                float size = unit * (pickup ? 4.2f : 5.5f) * (age < 0.15f ? 0.7f + 2.0f * age : 1.0f);
                // Climbs from 7 to 16 units above the squad over its life, plus 1.1 text heights
                // for each newer popup below it.
                eng::Vec2 centre(base.x, base.y + unit * (7 + 9 * age) + float(popupsStacked) * size * 1.1f);
                ++popupsStacked;
                // Solid for the first 60 percent, then a straight fade: at an age of 0.8 the alpha
                // is 0.5.
                float alpha = age < 0.6f ? 1.0f : 1.0f - (age - 0.6f) / 0.4f;
                // Measured at the drawn size, so the extent is in ImGui's units; dividing by the
                // scale below brings it back to game pixels for KeepInBand.
                ImVec2 extent = font->CalcTextSizeA(size * scale_.y, FLT_MAX, 0, c.text.c_str());
                float icon = pickup ? size * 1.2f : 0;
                float halfW = (extent.x / scale_.x + icon) * 0.5f;
                // The icon's width is part of halfW, so icon and text are kept on the screen as
                // one piece, with 4 pixels to spare on either side.
                centre = KeepInBand(centre, {halfW + 4, size * 0.6f}, screen_, band);
                float r = 1, g = 1, b = 1;
                if (good) r = 0.45f, g = 1, b = 0.5f;
                if (c.kind == CueKind::GateBad || c.kind == CueKind::Loss) r = 1, g = 0.32f, b = 0.25f;
                if (pickup) r = 0.5f, g = 0.88f, b = 1;
                // The text starts after the space kept for the icon, which is 0 for everything but
                // pickups.
                float left = centre.x - halfW + icon;
                ImVec2 p(X(left), Y(centre.y) - extent.y * 0.5f);
                float o = std::max(1.0f, unit * 0.35f * scale_.y);
                // Four dark copies, shifted each way, make an outline; the coloured text must come
                // after them to lie on top.
                for (ImVec2 d : {ImVec2(-o, 0), ImVec2(o, 0), ImVec2(0, -o), ImVec2(0, o)})
                    draw.AddText(font, size * scale_.y, ImVec2(p.x + d.x, p.y + d.y),
                                 Rgba(0, 0, 0, alpha * 0.8f), c.text.c_str());
                draw.AddText(font, size * scale_.y, p, Rgba(r, g, b, alpha), c.text.c_str());
                if (pickup)
                    PaintPickupIcon(draw, c.text, {centre.x - halfW, centre.y}, icon * 0.85f,
                                    {r, g, b, alpha}, o);
                drawn_.push_back({c.text, centre, alpha});
                break;
            }
            // Stays where the hit happened: a filled spot and a wider ring, both growing as they
            // fade.
            case CueKind::MemberHit:
                if (project(c.at + eng::Vec3(0, 0.8f, 0), at)) {
                    float a = 1 - age;
                    draw.AddCircleFilled(ImVec2(X(at.x), Y(at.y)), unit * (2.2f + 1.5f * age) * scale_.y,
                                         Rgba(1, 0.1f, 0.05f, 0.75f * a), 20);
                    draw.AddCircle(ImVec2(X(at.x), Y(at.y)), unit * (2.5f + 3 * age) * scale_.y,
                                   Rgba(1, 0.3f, 0.2f, a), 24, unit * 0.5f * scale_.y);
                }
                break;
            case CueKind::EnemyHit: {
                const eng::Entity* e = c.subject.Get();
                // Follows the enemy while it exists, and falls back to the recorded place once it
                // is gone.
                eng::Vec3 where = e ? e->transform().position() : c.at;
                if (project(where + eng::Vec3(0, 0.9f, 0), at))
                    draw.AddCircleFilled(ImVec2(X(at.x), Y(at.y)), unit * 1.6f * scale_.y,
                                         Rgba(1, 1, 0.85f, 0.55f * (1 - age)), 16);
                break;
            }
            case CueKind::Kill:
                if (project(c.at + eng::Vec3(0, 0.8f, 0), at)) {
                    float r = unit * (1.5f + 5 * age), a = 1 - age;
                    for (int i = 0; i < 8; ++i) {
                        // An eighth of a turn between rays; each runs from half the radius out to
                        // the full radius.
                        float ang = float(i) * 0.785398f;
                        ImVec2 a0(X(at.x + std::cos(ang) * r * 0.5f), Y(at.y + std::sin(ang) * r * 0.5f));
                        ImVec2 a1(X(at.x + std::cos(ang) * r), Y(at.y + std::sin(ang) * r));
                        draw.AddLine(a0, a1, Rgba(1, 0.7f, 0.2f, a), unit * 0.45f * scale_.y);
                    }
                }
                break;
            case CueKind::Win:
            case CueKind::Lose:
            case CueKind::Strike:
                break;
        }
    }
    // Drawn after the cues, so the hand lies over them, and before the clip is lifted, so it stays
    // inside the game's area.
    PaintHand(draw, now_);
    draw.PopClipRect();
}

// `at` is the middle of the icon's left edge and w its width, both in game pixels; outline is
// already in ImGui's units.
void CuePainter::PaintPickupIcon(ImDrawList& draw, const std::string& what, eng::Vec2 at, float w,
                                 eng::Color color, float outline) {
    auto X = [&](float x) { return offset_.x + x * scale_.x; };
    auto Y = [&](float y) { return offset_.y + (screen_.y - y) * scale_.y; };
    ImU32 col = Rgba(color.r, color.g, color.b, color.a), dark = Rgba(0, 0, 0, color.a * 0.8f);
    // Corners are shares of w with y up, so y1, the upper edge, goes into ImGui's first corner.
    // The dark box goes down first, larger by the outline.
    auto box = [&](float x0, float y0, float x1, float y1) {
        ImVec2 a(X(at.x + x0 * w), Y(at.y + y1 * w)), b(X(at.x + x1 * w), Y(at.y + y0 * w));
        draw.AddRectFilled(ImVec2(a.x - outline, a.y - outline), ImVec2(b.x + outline, b.y + outline), dark);
        draw.AddRectFilled(a, b, col);
    };
    static const char* guns[] = {"PISTOL", "RIFLE", "UZI", "BAZOOKA", "MINES"};
    // The popup's text is the key and must match exactly: a weapon's name gets the gun, "SHIELD"
    // the disc and anything else the box.
    bool gun = std::any_of(std::begin(guns), std::end(guns), [&](const char* g) { return what == g; });
    if (gun) {
        box(0, 0.02f, 1, 0.22f);          // barrel and body
        box(0.15f, -0.38f, 0.4f, 0.02f);  // grip
    } else if (what == "SHIELD") {
        ImVec2 c(X(at.x + w * 0.5f), Y(at.y));
        draw.AddCircleFilled(c, w * 0.5f * scale_.y + outline, dark, 20);
        draw.AddCircleFilled(c, w * 0.5f * scale_.y, col, 20);
        draw.AddCircleFilled(c, w * 0.22f * scale_.y, dark, 16);
    } else {
        box(0.05f, -0.3f, 0.95f, 0.3f);  // an ammunition box with its band
        ImVec2 a(X(at.x + 0.05f * w), Y(at.y + 0.06f * w)), b(X(at.x + 0.95f * w), Y(at.y - 0.06f * w));
        draw.AddRectFilled(a, b, dark);
    }
}

void CuePainter::PaintHand(ImDrawList& draw, double now) {
    // Cleared before the early returns, so it reads true only when this frame really drew the
    // hand.
    handShown_ = false;
    const SteerHint* hint = SteerHint::instance.Get();
    if (!hint || !hint->Shown()) return;
    eng::UiPlacement place;
    if (!eng::PlaceOnScreen(*hint->hint.Get(), place)) return;
    eng::Rect r = place.rect();
    auto X = [&](float x) { return offset_.x + x * scale_.x; };
    auto Y = [&](float y) { return offset_.y + (screen_.y - y) * scale_.y; };
    // One sweep across and back takes about 2.4 s.
    float sway = float(std::sin(now * 2.6));
    float unit = screen_.y * 0.01f;
    // The tip moves between 0.18 and 0.82 of the hint's width, inside the track drawn from 0.15 to
    // 0.85, and 2.5 units below the hint's lower edge.
    eng::Vec2 tip(r.x + r.width * 0.5f + sway * r.width * 0.32f, r.y - unit * 2.5f);
    handShown_ = true;
    handAt_ = tip;
    // The track the finger moves along, then the finger's touch and the hand below it.
    draw.AddLine(ImVec2(X(r.x + r.width * 0.15f), Y(tip.y)), ImVec2(X(r.x + r.width * 0.85f), Y(tip.y)),
                 Rgba(1, 1, 1, 0.35f), unit * 0.5f * scale_.y);
    draw.AddCircle(ImVec2(X(tip.x), Y(tip.y)), unit * 2.6f * scale_.y, Rgba(1, 1, 1, 0.7f), 24,
                   unit * 0.45f * scale_.y);
    ImU32 skin = Rgba(1, 0.86f, 0.7f, 0.97f), edge = Rgba(0.15f, 0.1f, 0.08f, 0.9f);
    float fw = unit * 1.3f, fh = unit * 4.2f;
    ImVec2 f0(X(tip.x - fw * 0.5f), Y(tip.y)), f1(X(tip.x + fw * 0.5f), Y(tip.y - fh));
    // The palm starts 0.7 of a finger's length below the tip and reaches further to the right,
    // which gives the hand its lopsided shape.
    ImVec2 p0(X(tip.x - fw * 0.9f), Y(tip.y - fh * 0.7f)), p1(X(tip.x + fw * 2.2f), Y(tip.y - fh * 1.6f));
    // Each part is a dark shape with a skin-coloured one inset by 2 on top. The finger comes after
    // the palm, so its outline shows across it.
    draw.AddRectFilled(p0, p1, edge, unit * 0.9f * scale_.y);
    draw.AddRectFilled(ImVec2(p0.x + 2, p0.y + 2), ImVec2(p1.x - 2, p1.y - 2), skin, unit * 0.8f * scale_.y);
    draw.AddRectFilled(f0, f1, edge, fw * 0.5f * scale_.y);
    draw.AddRectFilled(ImVec2(f0.x + 2, f0.y + 2), ImVec2(f1.x - 2, f1.y - 2), skin, fw * 0.45f * scale_.y);
}

}  // namespace app
