/*
 * Reads a target curve from JSON, holds measured win rates against it and turns the result into a
 * Markdown table, messages and an exit status. ReportTarget drives the path: it loads the target,
 * has it compared, prints the table and then picks the status. A load error travels back to it as
 * text, and it adds the "error: " prefix. Measured rates come in as fractions, while targets,
 * tolerances and gaps are in percent.
 */
#include "app/commands/balance_target.h"

#include <cmath>
#include <fstream>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

namespace app {

// The entries are gathered in a local target that is moved out only at the very end, so a failed
// load leaves the caller's target as it was and sets only the error.
bool LoadBalanceTarget(const std::filesystem::path& file, BalanceTarget& target, std::string& error) {
    const std::string name = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = name + ": cannot read the target";
        return false;
    }
    // The false turns parse exceptions off: malformed text gives a discarded value, which the next
    // test refuses together with a wrong shape.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array()) {
        error = name + ": not a target (a JSON object with a list \"levels\")";
        return false;
    }
    BalanceTarget t;
    if (doc.contains("skill")) {
        if (!doc["skill"].is_string()) {
            error = name + ": \"skill\" is not text";
            return false;
        }
        t.skill = doc["skill"].get<std::string>();
    }
    std::map<int, size_t> seen;
    for (const nlohmann::json& j : doc["levels"]) {
        // Reads one number of the current entry and holds it to an inclusive range. An entry that
        // is not an object, a missing key or a value of another type gives false before out is
        // written.
        auto number = [&](const char* key, double lo, double hi, double& out) {
            if (!j.is_object() || !j.contains(key) || !j[key].is_number()) return false;
            out = j[key].get<double>();
            return std::isfinite(out) && out >= lo && out <= hi;
        };
        double level = 0;
        LevelTarget l;
        // Read as a double so that a fraction can be told apart: 3.0 passes as level 3, while 2.5
        // differs from its floor and is refused.
        if (!number("level", 1, kMaxBalanceRuns, level) || level != std::floor(level)) {
            error =
                name + ": entry " + std::to_string(t.levels.size() + 1) + " has no whole \"level\" from 1";
            return false;
        }
        l.level = int(level);
        const std::string which = name + ": level " + std::to_string(l.level);
        if (!number("winRate", 0, 100, l.winRate) || !number("tolerance", 0, 100, l.tolerance)) {
            error = which + ": \"winRate\" and \"tolerance\" are percentages from 0 to 100";
            return false;
        }
        // emplace reports false when the level is already a key, so a second entry is refused
        // instead of silently replacing the first.
        if (!seen.emplace(l.level, t.levels.size()).second) {
            error = which + " is given twice";
            return false;
        }
        t.levels.push_back(l);
    }
    target = std::move(t);
    return true;
}

TargetComparison CompareWithTarget(const std::vector<LevelSummary>& levels, const BalanceTarget& target) {
    std::map<int, const LevelTarget*> byLevel;
    // The map points into target.levels, which must stay unchanged while the map is in use.
    for (const LevelTarget& l : target.levels) byLevel[l.level] = &l;
    TargetComparison c;
    std::ostringstream t;
    t << "| level | win rate | target | gap | |\n|---|---|---|---|---|\n" << std::fixed;
    for (const LevelSummary& s : levels) {
        const double rate = 100 * s.winRate;
        const auto it = byLevel.find(s.level);
        t << "| " << s.level << " | " << std::setprecision(1) << rate << "% | ";
        if (it == byLevel.end()) {
            // A level without a target gets a row but no verdict, so it lands in missing and never
            // in outside.
            c.missing.push_back(s.level);
            t << "- | - | not in the target |\n";
            continue;
        }
        const LevelTarget& l = *it->second;
        // A rate of 95.5 against a target of 99 gives -3.5, which a tolerance of 3 puts outside.
        const double gap = rate - l.winRate;
        // A hair's width of rounding is not a miss.
        const bool inside = std::abs(gap) <= l.tolerance + 1e-9;
        if (!inside) c.outside.push_back(s.level);
        // Whole numbers here are for display only, as the verdict used the full values. The sign
        // flag must be taken off again, or the next row's level would print as "+2".
        t << std::setprecision(0) << l.winRate << " +- " << l.tolerance << " | " << std::showpos
          << std::setprecision(1) << gap << std::noshowpos << " | " << (inside ? "inside" : "outside")
          << " |\n";
    }
    c.table = t.str();
    return c;
}

namespace {

std::string LevelList(const std::vector<int>& levels) {
    std::string text;
    for (int l : levels) text += (text.empty() ? "" : ", ") + std::to_string(l);
    return text;
}

}  // namespace

int ReportTarget(const std::vector<LevelSummary>& levels, const std::filesystem::path& file,
                 std::ostream& out, std::ostream& err) {
    BalanceTarget target;
    std::string error;
    if (!LoadBalanceTarget(file, target, error)) {
        err << "error: " << error << "\n";
        return 2;
    }
    const TargetComparison c = CompareWithTarget(levels, target);
    out << "\n" << c.table;
    // Missing targets are looked at first, so status 2 wins even when other levels are outside.
    // The table is already printed by then.
    if (!c.missing.empty()) {
        err << "error: " << file.string() << " has no target for level" << (c.missing.size() > 1 ? "s " : " ")
            << LevelList(c.missing) << "\n";
        return 2;
    }
    if (!c.outside.empty()) {
        out << "target: " << c.outside.size() << " of " << levels.size() << " levels outside (level"
            << (c.outside.size() > 1 ? "s " : " ") << LevelList(c.outside) << ")\n";
        return 1;
    }
    // An empty list of levels also ends here, as "all 0 levels inside" with status 0.
    out << "target: all " << levels.size() << " levels inside\n";
    return 0;
}

}  // namespace app
