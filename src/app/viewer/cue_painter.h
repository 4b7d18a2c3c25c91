#pragma once
// Answers what the run did where it happened, over the world: a gate's "+4" rising from the
// squad with a burst at the gate, a pickup's name and icon, a loss's "-5" with red flashes where
// the members fell, enemies flashing when hit and bursting when killed, and the first level's
// hand showing how to steer. Reads the run's cues (ui/run_cues.h); ages count real time, so
// popups fade on pages that stop the game.
#include <string>
#include <vector>

#include "app/screen/screen_fit.h"
#include "platform/base/types.h"
#include "ui/run_cues.h"

struct ImDrawList;
struct ImFont;

namespace eng {
class World;
}

namespace app {

class FrameScan;

struct UiArea;

// A popup as drawn: its text, centre (game screen pixels, y up) and opacity.
struct DrawnPopup {
    std::string text;
    eng::Vec2 centre{0};
    float alpha = 0;
};

class CuePainter {
  public:
    void SetFont(ImFont* font) { font_ = font; }
    // Takes the cues posted since the last call; `realTime` is the window's clock.
    void Update(const eng::World& world, double realTime);
    // The squad bubble's scale now: above 1 for a moment after the squad changed.
    float SquadPulse() const { return pulse_; }
    // Draws what is alive of the cues, kept within `band` of the screen.
    void Paint(const eng::World& world, const FrameScan& scan, ImDrawList& draw, const UiArea& area,
               const FreeBand& band);
    // The popups and the hand of the last Paint.
    const std::vector<DrawnPopup>& popups() const { return drawn_; }
    bool handShown() const { return handShown_; }
    eng::Vec2 handAt() const { return handAt_; }

  private:
    struct Live {
        Cue cue;
        double born = 0;  // real time
    };
    void PaintHand(ImDrawList& draw, double now);
    // A gun, a shield or an ammunition box, `w` wide, left edge at `at` (screen pixels, y up).
    void PaintPickupIcon(ImDrawList& draw, const std::string& what, eng::Vec2 at, float w, eng::Color color,
                         float outline);
    // Adds a loss to one shown a moment ago; false when there is none to add to.
    bool MergeLoss(const Cue& cue, double born);

    ImFont* font_ = nullptr;
    uint64_t seen_ = 0;
    double now_ = 0;
    float pulse_ = 1;
    double lastSquadChange_ = -100;
    std::vector<Live> live_;
    std::vector<DrawnPopup> drawn_;
    bool handShown_ = false;
    eng::Vec2 handAt_{0};
    eng::Vec2 screen_{1}, scale_{1}, offset_{0};
};

}  // namespace app
