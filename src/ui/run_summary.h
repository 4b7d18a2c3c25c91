#pragma once
// The run's figures on the win or lose page, refreshed each time the page opens.
#include "platform/ui/ui_text_label.h"
#include "ui/kt_ui_elements.h"

class RunSummary : public KT::UI::KT_UIElements {
  public:
    eng::Ref<eng::TextLabel> timeText;   // "TIME 1:05"
    eng::Ref<eng::TextLabel> killsText;  // "KILLS 42"
    eng::Ref<eng::TextLabel> squadText;  // "LARGEST SQUAD 31"
    eng::Ref<eng::TextLabel> levelText;  // "LEVEL 3"
    eng::Ref<eng::TextLabel> causeText;  // "KILLED BY A TRAP" (the lose page's)

    static void Describe(eng::TypeBuilder<RunSummary>& t);
    void SetValues() override;
};

// Game seconds as minutes and seconds, "1:05"; negative and non-finite times read "0:00".
std::string MinutesAndSeconds(float seconds);
