/*
 * Finds the camera distance by trial. Frame moves the camera back along its view line, projects
 * the eight corners of the area's box at each try, doubles the distance until they fit, then
 * halves the interval between a miss and a fit. It needs the camera's rotation to be set
 * beforehand, because that fixes the line searched.
 */
#include "platform/presentation/camera_framing.h"

#include <algorithm>

#include "platform/core/camera.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"

namespace eng {

void CameraFraming::Describe(TypeBuilder<CameraFraming>& t) {
    t.Field("areaMin", &CameraFraming::areaMin)
        .Doc("one corner of the ground area kept on screen, in world units")
        .Field("areaMax", &CameraFraming::areaMax)
        .Doc("the opposite corner of the area, in world units")
        .Field("margin", &CameraFraming::margin)
        .Doc("share of the screen's width and height kept clear at every edge")
        .Field("marginBottom", &CameraFraming::marginBottom)
        .Doc("share of the screen's height kept clear at the bottom (for a row of buttons)")
        .Field("focus", &CameraFraming::focus)
        .Doc("where the view line crosses the area: 0 its near side, 1 its far side")
        .Field("acrossOnly", &CameraFraming::acrossOnly)
        .Doc("only the area's width must fit; its far part may pass the top of the screen")
        .Method("Frame", &CameraFraming::Frame)
        .Doc("places the camera again for the current screen");
}

void CameraFraming::OnCreate() {
    Frame();
}

bool CameraFraming::Frame() {
    const Camera* camera = entity().Get<Camera>();
    Vec2 screen = world().screenSize();
    if (!camera || screen.x <= 0 || screen.y <= 0) return false;
    // Sorting per axis lets the two corners be given in any order.
    Vec3 lo = glm::min(areaMin, areaMax), hi = glm::max(areaMin, areaMax);
    Vec3 centre = (lo + hi) * 0.5f;
    // With z from 10 to 30, a focus of 0.25 aims at z 15.
    centre.z = lo.z + (hi.z - lo.z) * std::clamp(focus, 0.0f, 1.0f);
    Vec3 back = -transform().forward();
    float side = std::clamp(margin, 0.0f, 0.45f);
    // The bottom margin can widen the common one but not undercut it: 0.02 and 0.1 give 0.1, 0.05
    // and 0.02 give 0.05.
    float bottom = std::clamp(std::max(marginBottom, side), 0.0f, 0.9f);
    auto fits = [&](float distance) {
        transform().SetPosition(centre + back * distance);
        for (int k = 0; k < 8; ++k) {
            Vec3 corner((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
            Vec3 s = camera->WorldToScreenPoint(corner);
            // Depth is tested too, so a corner not beyond the near plane counts as a miss wherever
            // it projects.
            if (s.z <= camera->nearClipPlane || s.x < screen.x * side || s.x > screen.x * (1 - side) ||
                s.y < screen.y * bottom || (!acrossOnly && s.y > screen.y * (1 - side)))
                return false;
        }
        return true;
    };
    // The area only shrinks on screen as the camera backs away, so the nearest fit is found by halving.
    float nearD = 0, farD = 1;
    while (!fits(farD) && farD < 1e5f) farD *= 2;
    // Doubling from 1 ends at a fit or at 131072, the first power of two above the limit; this
    // tells the two apart.
    if (!fits(farD)) return false;
    // farD is at every step a distance that fits, so it is the one to use at the end.
    for (int i = 0; i < 40; ++i) {
        float mid = (nearD + farD) * 0.5f;
        (fits(mid) ? farD : nearD) = mid;
    }
    // The last try may have been a miss and has moved the camera, so it is put back at farD.
    transform().SetPosition(centre + back * farD);
    return true;
}

}  // namespace eng
