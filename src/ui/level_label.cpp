#include "ui/level_label.h"

#include "flow/save_or_load_manager.h"
#include "platform/core/describe.h"
#include "ui/run_record.h"

void LevelLabel::Describe(eng::TypeBuilder<LevelLabel>& t) {
    t.Base<KT::UI::KT_UIElements>()
        .Field("label", &LevelLabel::label)
        .Doc("label showing the level")
        .Field("prefix", &LevelLabel::prefix)
        .Doc("text before the level's number");
}

void LevelLabel::SetValues() {
    eng::TextLabel* l = label.Get();
    if (!l) return;
    // The level being played: once the run has begun the store may already hold the next one.
    const RunRecord* run = RunRecord::instance.Get();
    int level = run && run->Level() > 0 ? run->Level() : 0;
    if (!level)
        if (const SaveOrLoadManager* store = SaveOrLoadManager::instance.Get()) level = store->CurrentLevel();
    l->text = prefix + std::to_string(level);
}
