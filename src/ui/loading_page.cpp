#include "ui/loading_page.h"

#include "platform/core/describe.h"

void LoadingPage::Describe(eng::TypeBuilder<LoadingPage>& t) {
    t.Base<KT::UI::KT_Page>()
        .Field("OnActivate", &LoadingPage::OnActivate)
        .Doc("calls made each time the page opens")
        .Field("OnDeactivate", &LoadingPage::OnDeactivate)
        .Doc("calls made each time the page closes");
}

void LoadingPage::SetValues() {
    OnActivate.Invoke();
}

// The UI manager runs this on every page while the scene's objects are still being created: a
// page left active by the scene is about to be hidden before its own steps have run.
void LoadingPage::SetValuesOnSceneLoad() {
    hiddenBeforeCreation_ = entity().activeInHierarchy() && !IsLive();
}

void LoadingPage::OnCreate() {
    if (hiddenBeforeCreation_ && !entity().activeInHierarchy()) OnDeactivate.Invoke();
    hiddenBeforeCreation_ = false;
}

void LoadingPage::OnDisable() {
    OnDeactivate.Invoke();
}
