#pragma once
// The loading page: runs the scene-wired OnActivate calls each time it opens and OnDeactivate
// each time its object goes from active to inactive.
#include "platform/scene/scene_event.h"
#include "ui/kt_page.h"

class LoadingPage : public KT::UI::KT_Page {
  public:
    eng::SceneEvent OnActivate;
    eng::SceneEvent OnDeactivate;

    static void Describe(eng::TypeBuilder<LoadingPage>& t);
    void SetValues() override;
    void SetValuesOnSceneLoad() override;
    void OnCreate() override;
    void OnDisable() override;

  private:
    // The UI manager hid the page before its components were created, so no disable step
    // told it; its creation step makes up for that.
    bool hiddenBeforeCreation_ = false;
};
