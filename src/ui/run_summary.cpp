/*
 * Turns the current run's figures into label text. SetValues looks up RunRecord and RunCues
 * through their static instances at each call and stores neither, so a refresh shows whatever they
 * hold at that moment. A missing record gives zeros, a missing cue source a blank cause, and unset
 * labels are skipped.
 */
#include "ui/run_summary.h"

#include <cmath>
#include <string>

#include "platform/core/describe.h"
#include "ui/run_cues.h"
#include "ui/run_record.h"

void RunSummary::Describe(eng::TypeBuilder<RunSummary>& t) {
    t.Base<KT::UI::KT_UIElements>()
        .Field("timeText", &RunSummary::timeText)
        .Doc("label showing the run's time, as \"TIME 1:05\"")
        .Field("killsText", &RunSummary::killsText)
        .Doc("label showing the kills, as \"KILLS 42\"")
        .Field("squadText", &RunSummary::squadText)
        .Doc("label showing the largest squad, as \"LARGEST SQUAD 31\"")
        .Field("levelText", &RunSummary::levelText)
        .Doc("label showing the level, as \"LEVEL 3\"")
        .Field("causeText", &RunSummary::causeText)
        .Doc("label naming what ended the run, as \"KILLED BY A TRAP\"");
}

std::string MinutesAndSeconds(float seconds) {
    // NaN fails the negative test, so the finite test is needed beside it; lround has no defined
    // result for NaN or infinity.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // Rounding down keeps 59.9 at 0:59. 65.9 becomes 65, split into 1 and 5 and padded to 1:05;
    // hours are not split off, so 3600 reads 60:00.
    long whole = std::lround(std::floor(seconds));
    std::string s = std::to_string(whole % 60);
    return std::to_string(whole / 60) + ":" + (s.size() < 2 ? "0" : "") + s;
}

void RunSummary::SetValues() {
    const RunRecord* run = RunRecord::instance.Get();
    auto set = [](const eng::Ref<eng::TextLabel>& label, const std::string& text) {
        if (eng::TextLabel* l = label.Get()) l->text = text;
    };
    set(timeText, "TIME " + MinutesAndSeconds(run ? run->Seconds() : 0));
    set(killsText, "KILLS " + std::to_string(run ? run->Kills() : 0));
    set(squadText, "LARGEST SQUAD " + std::to_string(run ? run->LargestSquad() : 0));
    set(levelText, "LEVEL " + std::to_string(run ? run->Level() : 0));
    const RunCues* cues = RunCues::instance.Get();
    // Empty both without RunCues and without a cause; the label is then cleared, so no earlier
    // text stays on it.
    const std::string cause = cues ? cues->LossCause() : std::string();
    set(causeText, cause.empty() ? std::string() : "KILLED BY " + cause);
}
