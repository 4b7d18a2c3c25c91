#pragma once
// The stored level's number on a page, as "LEVEL 3", refreshed each time the page opens.
#include <string>

#include "platform/ui/ui_text_label.h"
#include "ui/kt_ui_elements.h"

class LevelLabel : public KT::UI::KT_UIElements {
  public:
    eng::Ref<eng::TextLabel> label;
    std::string prefix = "LEVEL ";

    static void Describe(eng::TypeBuilder<LevelLabel>& t);
    void SetValues() override;
};
