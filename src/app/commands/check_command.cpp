#include "app/commands/check_command.h"

#include <iostream>
#include <set>

#include "app/checks/content_check.h"
#include "app/host/host.h"
#include "platform/base/log.h"

namespace app {
namespace {

// Problems of one scene as lines "SCENE: PATH: WHAT".
std::vector<std::string> CheckOne(const CheckOptions& o, const std::string& scene) {
    std::vector<std::string> lines;
    auto add = [&](const std::string& path, const std::string& what) {
        lines.push_back(scene + ": " + (path.empty() ? "" : path + ": ") + what);
    };
    eng::LogCapture log;  // what the scene reports while it starts
    Host host;
    HostOptions ho;
    ho.contentDir = o.content;
    ho.temporarySave = true;  // checking must not touch the player's progress
    std::string error;
    if (!host.Init(ho, error) || !host.StartScene(scene, error)) {
        // A load reports each of its faults on a line of its own.
        for (size_t start = 0;;) {
            size_t end = error.find('\n', start);
            add("", error.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return lines;
    }
    for (const eng::LogLine& line : log.Lines())
        if (line.level == eng::LogLevel::Error) add("", "logged while starting: " + line.text);
    for (const ContentProblem& p : CheckScene(host.world(), host.settings())) add(p.path, p.what);
    return lines;
}

}  // namespace

int RunCheck(const CheckOptions& o, std::ostream& out, std::ostream& err) {
    std::vector<std::string> scenes = o.scenes;
    if (scenes.empty()) {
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
        const std::vector<std::string> lines = CheckOne(o, scene);
        for (const std::string& line : lines) {
            const std::string fault = line.substr(scene.size() + 2);
            if (fault.find(", template '") != std::string::npos && !templateFaults.insert(fault).second)
                continue;
            out << line << "\n";
            ++problems;
        }
    }
    out << "checked " << scenes.size() << (scenes.size() == 1 ? " scene" : " scenes") << ": "
        << (problems == 0 ? "no problems"
                          : std::to_string(problems) + (problems == 1 ? " problem" : " problems"))
        << "\n";
    return problems == 0 ? 0 : 1;
}

}  // namespace app
