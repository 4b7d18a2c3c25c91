#pragma once
// A notch of the mouse wheel as a short glide: one frame of wheel moves a camera driven by the
// wheel axis too little to see, so each notch keeps the axis on for a tenth of a second more.
namespace app {

class WheelGlide {
  public:
    // Seconds the axis stays on for each notch, and the longest glide however fast the wheel turns.
    static constexpr double kSecondsPerNotch = 0.1, kMaxSeconds = 0.5;
    // A wheel event of that many notches (positive away from the user).
    void Notch(float notches);
    // The axis value to add this frame, a frame of dt real seconds after the last.
    float Take(double dt);

  private:
    double left_ = 0;
    float sign_ = 0;
};

}  // namespace app
