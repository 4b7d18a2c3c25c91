/*
 * Resolves a textual object name to an entity, trying the strictest reading first: id, id plus
 * child path, path from a root, exact name, then an indexed or inactive name. A reading that finds
 * nothing falls through to the next, but text with a slash ends at FindPath. SplitNameIndex only
 * parses; null means that no reading matched.
 */
#include "app/host/object_lookup.h"

#include "platform/core/world.h"

namespace app {

bool SplitNameIndex(std::string_view text, std::string_view& name, size_t& k) {
    size_t hash = text.rfind('#');
    if (hash == std::string_view::npos || hash == 0 || hash + 1 == text.size()) return false;
    std::string_view digits = text.substr(hash + 1);
    // Nine digits at most keep stoul in range even where unsigned long has 32 bits.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
    k = std::stoul(std::string(digits));
    if (k == 0) return false;
    name = text.substr(0, hash);
    return true;
}

eng::Entity* LookupObject(eng::World& world, const std::map<std::string, eng::EntityRef>& ids,
                          std::string_view name) {
    if (auto it = ids.find(std::string(name)); it != ids.end())
        if (eng::Entity* e = it->second.Get()) return e;
    if (size_t slash = name.find('/'); slash != std::string_view::npos) {
        if (auto it = ids.find(std::string(name.substr(0, slash))); it != ids.end())
            if (eng::Entity* root = it->second.Get())
                if (eng::Entity* e = root->FindChild(name.substr(slash + 1))) return e;
        return world.FindPath(name);
    }
    // An object really named "Gate#2" is still found by its name.
    if (eng::Entity* e = world.FindByName(name)) return e;
    std::string_view base = name;
    size_t k = 0;
    // On failure base stays the whole text, so "Gate#0" is sought as a plain name.
    bool indexed = SplitNameIndex(name, base, k);
    eng::Entity* found = nullptr;
    size_t seen = 0;
    world.Visit(
        [&](eng::Entity& e) {
            if (e.name() != base) return false;
            ++seen;
            // For "Gate#2" the first Gate only raises seen to 1; the second equals k and is taken.
            if (!indexed || seen == k) found = &e;
            return found != nullptr;
        },
        true);
    return found;
}

}  // namespace app
