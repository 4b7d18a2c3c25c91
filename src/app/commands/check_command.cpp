/*
 * Starts each requested scene in a host of its own, prints the faults found and ends with a total.
 * RunCheck settles the list of scenes, CheckOne gathers the lines of one scene, and Locator adds
 * file, line and object to the content findings. CheckOne begins its lines with the scene's name,
 * and RunCheck cuts that prefix off again to recognise one template fault reported by several
 * scenes.
 */
#include "app/commands/check_command.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "app/checks/content_check.h"
#include "app/host/host.h"
#include "platform/base/log.h"
#include "platform/scene/json_text.h"

namespace app {
namespace {

// Where a finding's object is written: " (file, line N, object 'id')", as load errors say it.
class Locator {
  public:
    // Turns the loader's id table round, so that an entity leads to its id. Ids whose reference
    // gives no entity are left out.
    explicit Locator(const eng::SceneLoader& loader) : loader_(loader) {
        for (const auto& [id, ref] : loader.ids())
            if (const eng::Entity* e = ref.Get()) ids_[e] = id;
    }
    // A finding with no entity, or one whose origin the loader does not know, gets an empty string
    // and is reported without a place.
    std::string Where(const eng::Entity* e) {
        const eng::ObjectOrigin* o = e ? loader_.OriginOf(*e) : nullptr;
        if (!o) return "";
        std::string out = " (" + *o->file;
        const std::string& text = Text(*o->file);
        // With no text to count lines in, as when the file could not be read, the place names the
        // file alone.
        if (!text.empty())
            out += ", line " +
                   std::to_string(eng::PlaceOfOffset(text, eng::OffsetOfPointer(text, o->pointer)).line);
        // The entry's id, with the path below it inside a template copy.
        const eng::Entity* entry = e;
        // Climbs from a part inside a template copy to the entry that placed it, one parent per
        // path segment: "a/b" has one slash, so two steps; an empty path takes none.
        for (size_t i = 0, n = o->inside.empty()
                                   ? 0
                                   : 1 + size_t(std::count(o->inside.begin(), o->inside.end(), '/'));
             i < n && entry; ++i)
            entry = entry->parent();
        if (auto it = ids_.find(entry); it != ids_.end())
            out += ", object '" + it->second + (o->inside.empty() ? "" : "/" + o->inside) + "'";
        return out + ")";
    }

  private:
    // Reads a file at its first use and keeps the text, so many findings in one file cost one
    // read. An unreadable file is kept as empty text and not tried again.
    const std::string& Text(const std::string& file) {
        auto [it, fresh] = texts_.emplace(file, "");
        if (fresh) {
            std::ifstream in(loader_.FileOf(file), std::ios::binary);
            std::stringstream buf;
            buf << in.rdbuf();
            it->second = buf.str();
        }
        return it->second;
    }
    // Held by reference, so the loader's host must outlive the Locator.
    const eng::SceneLoader& loader_;
    std::map<const eng::Entity*, std::string> ids_;
    std::map<std::string, std::string> texts_;
};

// Problems of one scene as lines "SCENE: PATH: WHAT (FILE, line N, object 'ID')".
std::vector<std::string> CheckOne(const CheckOptions& o, const std::string& scene, std::string& note) {
    std::vector<std::string> lines;
    auto add = [&](const std::string& path, const std::string& what) {
        lines.push_back(scene + ": " + (path.empty() ? "" : path + ": ") + what);
    };
    // Created ahead of the host, so that lines logged during Init and StartScene are among those
    // read below.
    eng::LogCapture log;  // what the scene reports while it starts
    Host host;
    HostOptions ho;
    ho.contentDir = o.content;
    ho.temporarySave = true;  // checking must not touch the player's progress
    std::string error;
    if (!host.Init(ho, error) || !host.StartScene(scene, error)) {
        // A load reports each of its faults on a line of its own.
        for (size_t start = 0;;) {
            // "a\nb" gives "a" and then "b": the last piece has no newline after it, so npos as
            // the length takes the rest and the loop ends.
            size_t end = error.find('\n', start);
            add("", error.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // The note is handed back apart from the lines, so it is printed but not counted as a
        // problem.
        note = scene + ": the content and track checks were not run: the scene does not load";
        return lines;
    }
    for (const eng::LogLine& line : log.Lines())
        if (line.level == eng::LogLevel::Error) add("", "logged while starting: " + line.text);
    // Built only after the scene has started, because the constructor copies the ids as they
    // stand.
    Locator where(host.loader());
    for (const ContentProblem& p : CheckScene(host.world(), host.settings()))
        add(p.path, p.what + where.Where(p.where));
    return lines;
}

}  // namespace

int RunCheck(const CheckOptions& o, std::ostream& out, std::ostream& err) {
    std::vector<std::string> scenes = o.scenes;
    if (scenes.empty()) {
        // This host starts no scene; it is set up only to read the build list from the settings.
        Host probe;
        HostOptions ho;
        ho.contentDir = o.content;
        ho.temporarySave = true;
        std::string error;
        if (!probe.Init(ho, error)) {
            err << "error: " << error << "\n";
            return 2;
        }
        for (const auto& [name, path] : probe.settings().scenes) scenes.push_back(name);
    }
    size_t problems = 0;
    std::set<std::string> templateFaults;  // a fault inside a template is listed once, not per scene
    for (const std::string& scene : scenes) {
        std::string note;
        const std::vector<std::string> lines = CheckOne(o, scene, note);
        for (const std::string& line : lines) {
            // Drops the scene's name and the ": " after it, so the same fault compares equal
            // whichever scene reported it.
            const std::string fault = line.substr(scene.size() + 2);
            const bool inTemplate =
                fault.find(", template '") != std::string::npos || fault.rfind("template ", 0) == 0;
            // A repeated template fault is neither printed nor counted, so a scene whose faults
            // were all listed before adds nothing to the total.
            if (inTemplate && !templateFaults.insert(fault).second) continue;
            out << line << "\n";
            ++problems;
        }
        if (!note.empty()) out << note << "\n";
    }
    out << "checked " << scenes.size() << (scenes.size() == 1 ? " scene" : " scenes") << ": "
        << (problems == 0 ? "no problems"
                          : std::to_string(problems) + (problems == 1 ? " problem" : " problems"))
        << "\n";
    return problems == 0 ? 0 : 1;
}

}  // namespace app
