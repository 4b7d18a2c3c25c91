// Rules on values that can only be a mistake, whatever the level wants.
#include <cctype>
#include <string>

#include "app/checks/content_rules.h"
#include "app/checks/rule_context.h"
#include "enemies/enemy_base.h"
#include "platform/ui/ui_text_label.h"
#include "squad/player_base.h"
#include "squad/slide.h"
#include "track/upgrade_gate.h"

namespace app {
namespace {

// The sign a gate's label starts with, and what the gate does, by its action.
struct GateWords {
    GateActionTypes action;
    const char* signs;  // any of these
    const char* does;
};
// Gates looks its words up here by action. A gate whose action has no row is never compared with
// its label.
constexpr GateWords kGateWords[] = {
    {GateActionTypes::Sum, "+", "adds"},
    {GateActionTypes::Multiple, "xX*", "multiplies by"},
    {GateActionTypes::Divide, "/:", "divides by"},
    {GateActionTypes::Subtract, "-", "takes away"},
};

}  // namespace

// Zero counts as well as a negative value, and each enemy or squad member gets its own finding.
void Health(RuleContext& c) {
    for (Enemy_Base* e : c.AllOf<Enemy_Base>())
        if (e->maxHealth <= 0)
            c.Add(&e->entity(), "the enemy's health is " + Num(e->maxHealth) + ": it dies as it comes");
    for (Player_Base* p : c.AllOf<Player_Base>())
        if (p->maxHealth <= 0)
            c.Add(&p->entity(),
                  "the squad member's health is " + Num(p->maxHealth) + ": it dies as it comes");
}

// Only a negative speed is reported. A speed of 0 passes, since standing still can be meant.
void Speeds(RuleContext& c) {
    for (Slide* s : c.AllOf<Slide>())
        if (s->moveSpeed < 0)
            c.Add(&s->entity(), "the rig's run speed is " + Num(s->moveSpeed) +
                                    ": it runs away from its track (a rig facing the camera runs Backward by "
                                    "moveDirection)");
    for (Enemy_Base* e : c.AllOf<Enemy_Base>())
        if (e->enemySpeed < 0)
            c.Add(&e->entity(),
                  "the enemy's run speed is " + Num(e->enemySpeed) + ": it runs away from the squad");
}

// Two independent checks: division by zero, then the label against the action and factor. A Divide
// gate with factor 0 and the label "/2" gets both findings.
void Gates(RuleContext& c) {
    for (UpgradeGate* g : c.AllOf<UpgradeGate>()) {
        if (g->gateActionTypes == GateActionTypes::Divide && g->gateFactor == 0)
            c.Add(&g->entity(), "the gate divides the squad by 0");
        const GateWords* words = nullptr;
        for (const GateWords& w : kGateWords)
            if (w.action == g->gateActionTypes) words = &w;
        const eng::TextLabel* label = g->entity().GetInChildren<eng::TextLabel>(true);
        // With no words for the action or no label in the subtree there is nothing to compare.
        if (!words || !label) continue;
        // "+4", "x2", "/2", "-3": a sign, then the number.
        const std::string& text = label->text;
        // The cast keeps a byte above 127 from reaching isspace as a negative int, which is
        // undefined. isdigit below needs the same.
        size_t at = 0;
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        if (at >= text.size()) continue;
        const char sign = text[at];
        // Digits must follow the sign directly: "+ 4" yields none and is skipped below as a word.
        size_t digits = at + 1;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
        if (digits == at + 1) continue;  // no number: a word, not a sum
        const int said = std::stoi(text.substr(at + 1, digits - at - 1));
        // Either mismatch is enough. "x2" on a Multiple gate with factor 3 has a fitting sign, but
        // 2 is not 3, so the finding reads: says "x2" but the gate multiplies by 3.
        if (std::string(words->signs).find(sign) == std::string::npos || said != g->gateFactor)
            c.Add(&g->entity(), "the gate's label says \"" + text + "\" but the gate " + words->does + " " +
                                    std::to_string(g->gateFactor));
    }
}

}  // namespace app
