#pragma once
// The camera's short effects through the virtual cameras: a noise shake, an offset and roll
// following each parkour move of the leader, and the switch to the end-of-level camera.
#include "platform/core/reflect.h"
#include "platform/core/tween.h"
#include "platform/presentation/virtual_camera.h"
#include "platform/presentation/virtual_camera_parts.h"

class CameraManager : public eng::Component {
  public:
    // The first manager created; a later one does not replace it.
    static eng::Ref<CameraManager> instance;

    eng::Ref<eng::VirtualCamera> vcam;  // the squad's camera
    eng::Ref<eng::VirtualCamera> vcam_EndGame;
    float magnitude = 0;  // kept for the scene; the effects do not read it
    float duration = 0;   // likewise
    float BodyEndValue = 0.7f;
    float xOffsetVault = -0.1f, yOffsetVault = -0.1f, zOffsetVault = -0.5f;
    float dutchVault = 0;           // lens roll reached during a vault
    float offsetDurationVault = 0;  // seconds of each half of the vault
    float xOffsetBigJump = 0, yOffsetBigJump = 0, zOffsetBigJump = 0, offsetDurationBigJump = 0;
    float xOffsetSlide = 0, yOffsetSlide = 0, zOffsetSlide = 0, offsetDurationSlide = 0;
    float xOffsetGap = 0, yOffsetGap = 0, zOffsetGap = 0, offsetDurationGap = 0;
    eng::Ref<eng::CameraOffsetExtension> cameraOffset;
    eng::Ref<eng::VirtualCameraAim> composer;
    eng::Ref<eng::VirtualCameraNoise> currentVirtualCameraNoise;
    eng::Ref<eng::VirtualCameraBody> transposer;
    eng::Ref<eng::VirtualCameraAim> cameraAim;  // its tracked-object offset moves the aim point

    static void Describe(eng::TypeBuilder<CameraManager>& t);

    void OnCreate() override;
    void OnDestroy() override;

    // Adopts the camera as the squad's and caches its parts.
    void SubscribePlayerVcam(eng::VirtualCamera* _vCam);
    // Noise amplitude up to 1 over `seconds`, then back to 0 over as long.
    void StartCameraShake(float seconds);
    // Raises the end camera's priority so the brain blends to it.
    void TurnOnVcamEndGame();
    void ValutCameraEffect();
    void BigJumpCameraEffect();
    void SlideCameraEffect();
    void GapCameraEffect();
};
