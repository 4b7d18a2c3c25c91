#pragma once
// Input scripts of the run harness: a JSON array of steps, each applied at the start of its
// frame. Pointer position and held buttons persist until changed.
//   {"frame": 2, "click": "StartButton"}
//   {"frame": 10, "pointer": [540, 900], "button": 0, "state": "down"}
//   {"frame": 30, "key": "left shift", "state": "down"}
//   {"frame": 40, "scroll": -0.1}
//   {"frame": 50, "call": "gm:GameManager.MultipleForces", "args": [2]}
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/types.h"
#include "platform/core/refs.h"

namespace eng {
class World;
struct TypeInfo;
struct MethodInfo;
}  // namespace eng

namespace app {

struct ScriptStep {
    uint64_t frame = 0;
    std::string path;  // JSON pointer in the script, for messages
    std::optional<std::string> click;
    std::optional<eng::Vec2> pointer;
    std::optional<int> button;
    std::optional<std::string> key;
    bool down = false;  // the state of button or key
    std::optional<float> scroll;
    // call: OBJECT:Type.Method with args
    std::string callObject;
    const eng::TypeInfo* callType = nullptr;
    const eng::MethodInfo* callMethod = nullptr;
    nlohmann::json args = nlohmann::json::array();
};

class InputScript {
  public:
    // Parses and checks a script; false with "file: /path: reason".
    bool Load(const std::string& text, const std::string& file, std::string& error);
    // Reads a script file (a regular file within the size limit) and loads it.
    bool LoadFile(const std::filesystem::path& file, std::string& error);

    // Feeds the steps of this frame into the world's input (after Input::BeginFrame) and runs
    // its calls. False with a message when a step names something that is not there.
    bool Apply(uint64_t frame, eng::World& world, const std::map<std::string, eng::EntityRef>& ids,
               std::string& error);

    const std::vector<ScriptStep>& steps() const { return steps_; }

  private:
    std::vector<ScriptStep> steps_;  // sorted by frame, script order within a frame
    std::string file_;
    size_t next_ = 0;
    std::vector<uint64_t> releases_;  // frames on which a click's button goes up
};

}  // namespace app
