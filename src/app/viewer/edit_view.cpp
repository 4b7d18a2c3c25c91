/*
 * Edits the scene's file through the running view: picking, dragging, turning, duplicating,
 * deleting and adding from a palette. Most edits change the editor's text first and then go
 * through Reloaded, which brings the world up from that text and finds the selection again by its
 * pointer string. Edits made in the inspector arrive through callbacks and need no reload, since
 * the world already shows them. Attach has to succeed before any edit reaches the text; pausing,
 * stepping and the free camera work without it. Messages for the user collect in `status`.
 */
#include "app/viewer/edit_view.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "app/checks/track_walk.h"
#include "app/editor/pick.h"
#include "app/host/live_scene.h"
#include "app/viewer/inspector.h"
#include "platform/base/mathx.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "track/shield_upgrade.h"
#include "track/upgrade_gate.h"
#include "weapons/gun_data.h"
#include "weapons/gun_upgrade.h"

namespace app {
namespace {

// Grid steps: drags use the coarse one, or the fine one while Shift is held; palette additions
// land on the coarse one.
constexpr float kSnap = 0.25f;
constexpr float kFineSnap = 0.05f;

// Gates and pickups must stay where the squad can steer to them.
bool OnTheBand(const eng::Entity& e) {
    return e.GetInChildren<UpgradeGate>(true) || e.GetInChildren<GunUpgrade>(true) ||
           e.GetInChildren<GunData>(true) || e.GetInChildren<ShieldUpgrade>(true);
}

// Keeps three decimals, so 1.23456 goes to the editor as 1.235 and float noise stays out of the
// text.
eng::Vec3 Rounded(eng::Vec3 v) {
    auto r = [](float f) { return std::round(f * 1000) / 1000; };
    return {r(v.x), r(v.y), r(v.z)};
}

}  // namespace

// Both callbacks capture `this`, so the view must stay at its address for as long as the inspector
// can call them. They do nothing until Attach has succeeded.
EditView::EditView(LiveScene& live, Inspector& inspector) : live_(live), inspector_(inspector) {
    inspector_.onField = [this](eng::Component& c, const std::string& field) {
        if (!attached_) return;
        const eng::FieldInfo* f = c.type().FindField(field);
        if (!f) return;
        std::string reason;
        // The value is read back from the live component, so the inspector must have stored the
        // new value before it calls this.
        status = editor_.SetField(live_.host().loader(), c.entity(), c, field,
                                  f->write(static_cast<const void*>(&c)), reason)
                     ? "set " + c.entity().name() + " " + c.type().name + "." + field + " (Ctrl+S writes it)"
                     : reason;
    };
    inspector_.onPose = [this](eng::Entity& e) {
        if (!attached_) return;
        std::string reason;
        const eng::Transform& t = e.transform();
        if (editor_.SetPose(live_.host().loader(), e, Rounded(t.localPosition()),
                            Rounded(t.localEulerAngles()), reason))
            status = "moved " + e.name() + " (Ctrl+S writes it)";
        else
            status = reason;
    };
}

// Clears attached_ first, so a failed attempt leaves editing off even if an earlier one had
// worked.
bool EditView::Attach() {
    attached_ = false;
    if (!live_.hasScene()) return false;
    std::string error;
    // An empty scene path skips Open and leaves `error` empty, which is how the two messages below
    // are told apart.
    if (live_.sceneFile().empty() || !editor_.Open(live_.sceneFile(), live_.host().settings(), error)) {
        status = error.empty() ? "no scene file to edit" : error;
        return false;
    }
    attached_ = true;
    // These hooks work from the editor's text rather than the file on disk, so unsaved edits take
    // part in checks and starts. The check builds a loader of its own and leaves the running
    // host's loader alone.
    live_.checkWith = [this](std::string& err) {
        return eng::SceneLoader(live_.host().settings()).CheckText(editor_.text(), editor_.fileName(), err);
    };
    live_.startWith = [this](Host& host, std::string& err) { return editor_.LoadInto(host, err); };
    if (!editor_.generatedNote().empty()) status = "note: " + editor_.generatedNote();
    return true;
}

// Refreshes the editor's text only when it holds no unsaved edits. The running world is not
// touched here.
void EditView::FileChanged() {
    if (!attached_) return;
    if (editor_.dirty()) {
        status = editor_.fileName() +
                 " changed on disk; your unsaved edits are kept (Ctrl+S will refuse; F5 "
                 "drops them)";
        return;
    }
    std::string error;
    if (!editor_.Open(editor_.file(), live_.host().settings(), error)) status = error;
}

// The free camera's pose wins over the game's, but the lens still comes from the main camera, or
// is a default one when the scene has none. Fails when there is neither camera to look through.
bool EditView::Pose(eng::CameraPose& pose, eng::Lens& lens) const {
    if (!live_.hasScene()) return false;
    const eng::Camera* cam = live_.world().mainCamera();
    if (!cam && !camera.on) return false;
    lens = cam ? cam->lens() : eng::Lens{};
    pose = camera.on ? camera.Pose() : cam->pose();
    return true;
}

std::optional<eng::CameraPose> EditView::freePose() const {
    if (!camera.on) return std::nullopt;
    return camera.Pose();
}

// Reloads the world and selects the entity at `select`, or the former selection when that is
// empty. Callers set `status` before this call, because a failure replaces it and a restart note
// is appended to it. A failed reload returns early and leaves selected_ as it was.
void EditView::Reloaded(const std::string& select) {
    const std::string keep = select.empty() ? selected_ : select;
    if (!live_.Reload()) {
        status = live_.error();
        return;
    }
    selected_ = keep;
    // Looked up afresh from the string, because an entity pointer taken before the reload can't be
    // relied on after it.
    eng::Entity* e = keep.empty() ? nullptr : EntityAt(live_.world(), live_.host().loader(), keep);
    inspector_.Select(e);
    if (!e) selected_.clear();
    // rfind with position 0 tests for a prefix.
    if (live_.reloadNote().rfind("the run restarted", 0) == 0) status += "; " + live_.reloadNote();
}

// Changes only the text; the entity itself turns when Reloaded brings the world up again.
void EditView::Turn(float degrees) {
    eng::Entity* e = inspector_.selected();
    if (!e) return;
    eng::Vec3 euler = e->transform().localEulerAngles();
    // Snaps to multiples of 15 and wraps: 40 + 15 = 55 becomes 60, and 350 + 15 = 365 snaps to
    // 360, then wraps to 0. Adding 360 before fmod keeps small negative angles from giving a
    // negative result.
    euler.y = std::fmod(std::round((euler.y + degrees) / 15) * 15 + 360, 360.0f);
    std::string reason;
    if (!editor_.SetPose(live_.host().loader(), *e, Rounded(e->transform().localPosition()), Rounded(euler),
                         reason)) {
        status = reason;
        return;
    }
    status = "turned " + e->name() + " to " + std::to_string(int(euler.y)) + " degrees";
    Reloaded("");
}

void EditView::JumpAlongTrack(float metres) {
    const TrackWalk walk = WalkTrack(live_.world());
    if (walk.straights.empty()) {
        status = "no track to jump along";
        return;
    }
    // along_ persists between calls, so each key press moves on from the last position; it stops
    // at 0 going back.
    along_ = std::max(0.0f, along_ + metres);
    float left = along_;
    // Spends the distance straight by straight: with lengths 30 and 50, 40 m leaves 10 m into the
    // second. The last straight takes whatever is left, clamped to its length.
    for (size_t i = 0; i < walk.straights.size(); ++i) {
        const Straight& s = walk.straights[i];
        // A straight counts for at most 2000 m, so one with a very distant end still has a usable
        // length.
        const float length = std::min(s.end, s.start + 2000) - s.start;
        if (left <= length || i + 1 == walk.straights.size()) {
            left = std::min(left, length);
            if (!camera.on) {
                eng::CameraPose pose;
                eng::Lens lens;
                // Pose must be asked while camera.on is still false; once it is on, Pose returns
                // the free camera's own pose instead of the game's.
                if (Pose(pose, lens)) camera.StartFrom(pose);
                camera.on = true;
            }
            camera.Focus(s.centre + s.direction * (s.start + left));
            status = "camera at " + std::to_string(int(along_)) + " m along the track";
            return;
        }
        left -= length;
    }
}

// Moves the live entity only; the text follows when the button is released. The point is snapped
// before it is held to the track's width, so an entity stopped at the edge may lie off the grid.
eng::Vec3 EditView::DragTo(eng::Entity& e, eng::Vec3 at, bool fine) {
    at = SnapToGrid(at, fine ? kFineSnap : kSnap);
    if (OnTheBand(e)) {
        const TrackWalk walk = WalkTrack(live_.world());
        const Straight* on = nullptr;
        float best = 0;
        for (const Straight& s : walk.straights) {
            const float a = s.Along(at);
            // Distance beyond the straight's ends, 0 when alongside it: for a straight from 0 to
            // 40, a point at 43 is 3 away. The first straight wins a tie.
            const float away = std::max({0.0f, s.start - a, a - s.end});
            if (!on || away < best) {
                on = &s;
                best = away;
            }
        }
        if (on) {
            const float l = on->Lateral(at);
            // Shifts sideways by just the excess: a lateral of 5 with hi at 3 moves the point by
            // -2 along `side`, leaving its position along the track alone.
            at += on->side * (std::clamp(l, on->lo, on->hi) - l);
        }
    }
    eng::Transform& t = e.transform();
    t.SetPosition(at);
    return Rounded(t.localPosition());
}

// Returns true when the key was used here. The order matters: keys handled before the attached_
// test also work on a scene that can't be edited.
bool EditView::Key(const SDL_KeyboardEvent& k) {
    const SDL_Keycode key = k.keysym.sym;
    const bool ctrl = k.keysym.mod & KMOD_CTRL, shift = k.keysym.mod & KMOD_SHIFT;
    if (key == SDLK_SPACE || key == SDLK_F6) {
        live_.paused = !live_.paused;
        return true;
    }
    if ((key == SDLK_PERIOD || key == SDLK_F7) && live_.paused && live_.hasScene()) {
        live_.Step(live_.host().frameTime());
        return true;
    }
    if (key == SDLK_c && !ctrl && live_.paused) {
        eng::CameraPose pose;
        eng::Lens lens;
        // The pose is taken before the flip, so the free camera starts from the view the game's
        // camera had.
        if (!camera.on && Pose(pose, lens)) camera.StartFrom(pose);
        camera.on = !camera.on;
        status = camera.on ? "free camera: right drag orbits, middle drag pans, the wheel zooms, F focuses"
                           : "the game's camera";
        return true;
    }
    if (key == SDLK_f && !ctrl && live_.paused) {
        if (eng::Entity* e = inspector_.selected()) {
            if (!camera.on) {
                eng::CameraPose pose;
                eng::Lens lens;
                if (Pose(pose, lens)) camera.StartFrom(pose);
                camera.on = true;
            }
            camera.Focus(e->transform().position());
        }
        return true;
    }
    if (key == SDLK_PAGEDOWN || key == SDLK_PAGEUP) {
        JumpAlongTrack(key == SDLK_PAGEDOWN ? 10.0f : -10.0f);
        return true;
    }
    if (!attached_ || !live_.hasScene()) return false;
    std::string reason, made, what;
    const eng::SceneLoader& loader = live_.host().loader();
    if (ctrl && key == SDLK_s) {
        editor_.Save(status);
        return true;
    }
    if (ctrl && key == SDLK_z) {
        const bool done = shift ? editor_.Redo(what) : editor_.Undo(what);
        status =
            done ? (shift ? "redone: " : "undone: ") + what : (shift ? "nothing to redo" : "nothing to undo");
        // Undo and redo change the text alone, so the world has to be reloaded to show the result.
        if (done) Reloaded("");
        return true;
    }
    eng::Entity* e = inspector_.selected();
    if (ctrl && key == SDLK_d && e) {
        if (editor_.Duplicate(loader, *e, made, reason)) {
            status = "duplicated " + e->name();
            // `made` names the copy, so the selection moves from the original to it.
            Reloaded(made);
        } else {
            status = reason;
        }
        return true;
    }
    if ((key == SDLK_DELETE || key == SDLK_BACKSPACE) && e && live_.paused) {
        const std::string name = e->name();
        if (editor_.Delete(loader, *e, reason)) {
            status = "deleted " + name;
            // The selection is dropped before the reload; otherwise Reloaded would look up the
            // deleted entity's pointer and select whatever it found there.
            selected_.clear();
            inspector_.Select(nullptr);
            Reloaded("");
        } else {
            status = reason;
        }
        return true;
    }
    if (key == SDLK_r && !ctrl && e && live_.paused) {
        Turn(shift ? 90.0f : 15.0f);
        return true;
    }
    return false;
}

// Handles picking, dragging and the free camera, only while paused. `pixel` is relative to the
// game's view, and a left press outside `screen` is passed on. Returns true when the event was
// used.
bool EditView::Mouse(const SDL_Event& ev, eng::Vec2 pixel, eng::Vec2 screen) {
    if (!live_.hasScene() || !live_.paused) return false;
    eng::CameraPose pose;
    eng::Lens lens;
    if (!Pose(pose, lens)) return false;
    const bool fine = SDL_GetModState() & KMOD_SHIFT;
    if (ev.type == SDL_MOUSEBUTTONDOWN) {
        if (ev.button.button == SDL_BUTTON_RIGHT && camera.on) orbiting_ = true;
        if (ev.button.button == SDL_BUTTON_MIDDLE && camera.on) panning_ = true;
        if (ev.button.button != SDL_BUTTON_LEFT) return camera.on;
        if (pixel.x < 0 || pixel.y < 0 || pixel.x > screen.x || pixel.y > screen.y) return false;
        const eng::Ray ray = eng::ScreenPointToRay(pose, lens, screen, pixel);
        eng::Entity* hit = Pick(live_.world(), live_.host().loader(), ray);
        inspector_.Select(hit);
        const eng::ObjectOrigin* o = hit ? live_.host().loader().OriginOf(*hit) : nullptr;
        // Only an entity with an origin whose `inside` is empty gets a pointer kept. Others are
        // still shown in the inspector, but the next reload clears their selection.
        selected_ = o && o->inside.empty() ? o->pointer : "";
        if (hit) {
            // The drag runs on a horizontal plane at the entity's own height. `grab_` keeps the
            // offset from the clicked point, so the entity doesn't jump to the cursor: at x 5 and
            // clicked at 4.6, the offset is 0.4, and a cursor at 6.1 puts it at 6.5.
            dragHeight_ = hit->transform().position().y;
            eng::Vec3 ground;
            dragging_ = RayOnPlane(ray, dragHeight_, ground);
            grab_ = hit->transform().position() - ground;
            status = "selected " + hit->name() + (o ? "" : " (made while the scene ran: not editable)");
        }
        return true;
    }
    if (ev.type == SDL_MOUSEMOTION) {
        const eng::Vec2 d(float(ev.motion.xrel), float(ev.motion.yrel));
        if (orbiting_) camera.Orbit(d);
        if (panning_) camera.Pan(d);
        // The selection is asked for on each event rather than held as a pointer, since a reload
        // may come in the middle of a drag.
        eng::Entity* e = inspector_.selected();
        if (dragging_ && e) {
            eng::Vec3 ground;
            if (RayOnPlane(eng::ScreenPointToRay(pose, lens, screen, pixel), dragHeight_, ground))
                DragTo(*e, ground + grab_, fine);
        }
        return dragging_ || orbiting_ || panning_;
    }
    if (ev.type == SDL_MOUSEBUTTONUP) {
        // Releasing any button ends both orbiting and panning.
        orbiting_ = panning_ = false;
        if (ev.button.button != SDL_BUTTON_LEFT || !dragging_) return camera.on;
        dragging_ = false;
        eng::Entity* e = inspector_.selected();
        // Without an attached editor the drag remains a change to the live world, with no text to
        // write it to.
        if (!e || !attached_) return true;
        std::string reason;
        const eng::Transform& t = e->transform();
        if (editor_.SetPose(live_.host().loader(), *e, Rounded(t.localPosition()),
                            Rounded(t.localEulerAngles()), reason)) {
            const eng::Vec3 p = t.localPosition();
            char buf[96];
            std::snprintf(buf, sizeof buf, " to %.2f %.2f %.2f", p.x, p.y, p.z);
            status = "moved " + e->name() + buf;
        } else {
            status = reason;
        }
        Reloaded("");  // the text as it now stands: the move, or back where it was
        return true;
    }
    if (ev.type == SDL_MOUSEWHEEL && camera.on) {
        camera.Zoom(float(ev.wheel.y));
        return true;
    }
    return false;
}

// Draws the selection ring whether or not the scene is paused, and the palette only while paused
// with an editor attached.
void EditView::Draw(const GameViewport& view, eng::Vec2 drawable, eng::Vec2 display) {
    if (!live_.hasScene()) return;
    // Converts drawable pixels to ImGui's units: a drawable 2880 wide on a display of 1440 gives
    // 0.5.
    const float units = drawable.x > 0 ? display.x / drawable.x : 1;
    eng::CameraPose pose;
    eng::Lens lens;
    eng::Entity* e = inspector_.selected();
    if (e && Pose(pose, lens)) {
        // A ring on the ground around the selection: the handle a drag moves.
        ImDrawList* draw = ImGui::GetForegroundDrawList();
        const eng::Vec3 centre = e->transform().position();
        std::vector<ImVec2> ring;
        // 33 points, the last repeating the first, because the polyline is drawn without the
        // closed flag.
        for (int i = 0; i <= 32; ++i) {
            const float a = float(i) / 32 * 6.2831853f;
            const eng::Vec3 p = centre + eng::Vec3(std::cos(a), 0, std::sin(a)) * 0.9f;
            const eng::Vec3 s = eng::WorldToScreen(pose, lens, view.size, p);
            // One point behind the camera drops the whole ring, since its projection would draw
            // stray lines across the view.
            if (s.z <= 0) {
                ring.clear();
                break;
            }
            // WorldToScreen's y runs up from the bottom of the view and ImGui's runs down from the
            // top, hence the subtraction from drawable.y.
            ring.push_back(ImVec2((view.origin.x + s.x) * units, (drawable.y - view.origin.y - s.y) * units));
        }
        if (!ring.empty())
            draw->AddPolyline(ring.data(), int(ring.size()), IM_COL32(255, 210, 60, 230), 0, 2.5f);
    }
    if (!attached_ || !live_.paused) return;
    ImGui::SetNextWindowPos(ImVec2(8, display.y * 0.55f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (ImGui::Begin("Palette")) {
        // The names are copied into a local map, so the loops below stay valid when a button
        // reloads the world. The map also lists the kinds in alphabetical order.
        std::map<std::string, std::vector<std::string>> kinds;
        for (const PaletteEntry& p : editor_.Palette(live_.world(), live_.host().loader()))
            kinds[p.kind].push_back(p.templateName);
        for (const auto& [kind, names] : kinds) {
            if (!ImGui::CollapsingHeader(kind.c_str(), kind == "other" ? 0 : ImGuiTreeNodeFlags_DefaultOpen))
                continue;
            for (const std::string& name : names) {
                if (!ImGui::Button(name.c_str())) continue;
                // Where the view looks at the ground, on the grid.
                eng::Vec3 at(0);
                if (camera.on) {
                    at = camera.target();
                } else if (Pose(pose, lens)) {
                    RayOnPlane(eng::ScreenPointToRay(pose, lens, view.size, view.size * 0.5f), 0, at);
                }
                // New objects go in at ground level, whatever height the free camera's target has.
                at.y = 0;
                std::string made, reason;
                if (editor_.Add(name, SnapToGrid(at, kSnap), made, reason)) {
                    status = "added " + name;
                    // Selects the new object, ready to be dragged into place.
                    Reloaded(made);
                } else {
                    status = reason;
                }
            }
        }
        ImGui::TextDisabled("%s%s", editor_.fileName().c_str(), editor_.dirty() ? " (edited)" : "");
    }
    // ImGui needs End after each Begin, even when Begin returns false for a collapsed window, so
    // it stands outside the if.
    ImGui::End();
}

}  // namespace app
