/*
 * Reads a JSON list of timed input steps and plays them into a world. Load checks every step and
 * resolves component types and methods up front, then keeps the steps sorted by frame. Apply is
 * called with rising frame numbers and moves a cursor through that list, setting pointer, buttons,
 * keys and scroll or calling a method on an object. Objects are looked up only when their step
 * runs, so a missing one is reported by Apply and not by Load. A click also queues the release of
 * its button for the following frame.
 */
#include "app/harness/input_script.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/host/object_lookup.h"
#include "platform/base/file_read.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"
#include "platform/input/key_names.h"
#include "platform/scene/json_text.h"
#include "platform/scene/project_settings.h"
#include "platform/scene/scene_event.h"
#include "platform/ui/ui_click_point.h"

namespace app {
namespace {

using Json = nlohmann::json;

// Returns false so that a caller can set the message and leave in one statement.
bool Fail(std::string& error, const std::string& file, const std::string& path, const std::string& reason) {
    error = file + ": " + path + ": " + reason;
    return false;
}

// A JSON number that is a finite float: 1e300 would turn the pointer into infinity for good.
bool FloatOf(const Json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // The range is tested on the double, before narrowing, because a value beyond the float range
    // cannot be checked reliably afterwards.
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) return false;
    out = float(d);
    return true;
}

}  // namespace

bool InputScript::LoadFile(const std::filesystem::path& file, std::string& error) {
    std::string text, reason;
    if (!eng::ReadRegularFile(file, eng::kMaxInputScriptBytes, text, reason)) {
        error = file.string() + ": cannot read the input script: " + reason;
        return false;
    }
    return Load(text, file.string(), error);
}

bool InputScript::Load(const std::string& text, const std::string& file, std::string& error) {
    file_ = file;
    // Before parsing: the steps' args are copied, and a copy of deep JSON recurses.
    if (std::string deep = eng::NestingError(file, text); !deep.empty()) {
        error = deep;
        return false;
    }
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::exception& e) {
        error = file + ": " + eng::JsonReason(e.what());
        return false;
    }
    if (!root.is_array())
        return Fail(error, file, "/", "expected a list of steps, got " + eng::JsonKind(root));
    // Steps gather in a local list and reach steps_ only at the end, so a script that fails a
    // check leaves the earlier steps in place.
    std::vector<ScriptStep> steps;
    for (size_t i = 0; i < root.size(); ++i) {
        const Json& s = root[i];
        std::string at = "/" + std::to_string(i);
        if (!s.is_object()) return Fail(error, file, at, "expected a step object, got " + eng::JsonKind(s));
        // Unknown entries are refused, so a misspelt "scrol" gives an error with its path instead
        // of being silently ignored.
        static const char* known[] = {"frame", "click",  "pointer", "button", "state",
                                      "key",   "scroll", "call",    "args"};
        for (auto it = s.begin(); it != s.end(); ++it)
            if (std::find_if(std::begin(known), std::end(known),
                             [&](const char* k) { return it.key() == k; }) == std::end(known))
                return Fail(error, file, at + "/" + it.key(), "unknown step entry '" + it.key() + "'");
        ScriptStep step;
        step.path = at;
        // Only whole, non-negative JSON numbers count as unsigned, so -3, 2.5 and "2" fail here,
        // and 0 fails the last test.
        if (!s.contains("frame") || !s["frame"].is_number_unsigned() || s["frame"].get<uint64_t>() < 1)
            return Fail(error, file, at + "/frame", "every step needs a frame number (1 or more)");
        step.frame = s["frame"].get<uint64_t>();
        // Set by each entry that has an effect; a step with nothing but a frame is refused at the
        // end of the loop.
        bool acts = false;
        if (s.contains("click")) {
            if (!s["click"].is_string()) return Fail(error, file, at + "/click", "expected a widget name");
            step.click = s["click"].get<std::string>();
            acts = true;
        }
        if (s.contains("pointer")) {
            const Json& p = s["pointer"];
            float x = 0, y = 0;
            if (!p.is_array() || p.size() != 2 || !FloatOf(p[0], x) || !FloatOf(p[1], y))
                return Fail(error, file, at + "/pointer", "expected [x, y] in pixels, each a finite float");
            step.pointer = eng::Vec2(x, y);
            acts = true;
        }
        // Both would share the step's single down flag, so one state could not describe them
        // separately.
        if (s.contains("button") && s.contains("key"))
            return Fail(error, file, at, "a step sets a button or a key, not both");
        if (s.contains("button")) {
            const Json& b = s["button"];
            // Read wide: 4294967296 must not wrap round to button 0.
            if (!b.is_number_unsigned() || b.get<uint64_t>() > 2)
                return Fail(error, file, at + "/button", "expected 0, 1 or 2");
            step.button = int(b.get<uint64_t>());
        }
        if (s.contains("key")) {
            if (!s["key"].is_string() || s["key"].get<std::string>().empty())
                return Fail(error, file, at + "/key", "expected a key name");
            step.key = s["key"].get<std::string>();
            if (!eng::IsKeyName(*step.key))
                return Fail(
                    error, file, at + "/key",
                    "unknown key '" + *step.key +
                        "' (keys are named as the window names them: \"a\", \"1\", \"f1\", \"space\", "
                        "\"left shift\", \"escape\", \"up\", ...)");
        }
        // A button or key is only half an instruction, so the state is required here, and acts is
        // set only once it is known.
        if (step.button || step.key) {
            if (!s.contains("state") || !s["state"].is_string() ||
                (s["state"] != "down" && s["state"] != "up"))
                return Fail(error, file, at + "/state", "expected \"down\" or \"up\"");
            step.down = s["state"] == "down";
            acts = true;
        } else if (s.contains("state")) {
            return Fail(error, file, at + "/state", "a state needs a button or a key");
        }
        if (s.contains("scroll")) {
            float scroll = 0;
            if (!FloatOf(s["scroll"], scroll))
                return Fail(error, file, at + "/scroll", "expected a finite number");
            step.scroll = scroll;
            acts = true;
        }
        if (s.contains("call")) {
            if (!s["call"].is_string())
                return Fail(error, file, at + "/call", "expected \"OBJECT:Type.Method\"");
            std::string call = s["call"].get<std::string>();
            // The last colon splits object from type, so an object name may itself contain colons.
            // In "gm:GameManager.MultipleForces" the colon is at 2 and the first dot after it at
            // 14, which gives object "gm", type "GameManager" and method "MultipleForces". A colon
            // at 0 would leave the object name empty.
            size_t colon = call.rfind(':');
            size_t dot = colon == std::string::npos ? std::string::npos : call.find('.', colon);
            if (colon == std::string::npos || colon == 0 || dot == std::string::npos)
                return Fail(error, file, at + "/call",
                            "expected \"OBJECT:Type.Method\", got \"" + call + "\"");
            step.callObject = call.substr(0, colon);
            std::string typeName = call.substr(colon + 1, dot - colon - 1);
            // The step keeps plain pointers to the type and method, so both must stay registered
            // for as long as the script is used.
            step.callType = eng::Types().Find(typeName);
            if (!step.callType)
                return Fail(error, file, at + "/call", "unknown component type '" + typeName + "'");
            step.callMethod = step.callType->FindMethod(call.substr(dot + 1));
            if (!step.callMethod)
                return Fail(error, file, at + "/call",
                            typeName + " has no callable operation '" + call.substr(dot + 1) + "'");
            // Without args the step keeps its default empty array, which passes the count check
            // for a method that takes none.
            if (s.contains("args")) step.args = s["args"];
            if (!step.args.is_array() || int(step.args.size()) != step.callMethod->arity)
                return Fail(error, file, at + "/args",
                            typeName + "." + step.callMethod->name + " takes " +
                                std::to_string(step.callMethod->arity) + " argument(s)");
            acts = true;
        } else if (s.contains("args")) {
            return Fail(error, file, at + "/args", "args belong to a call");
        }
        if (!acts) return Fail(error, file, at, "the step does nothing");
        steps.push_back(std::move(step));
    }
    // The sort must be stable: steps of the same frame run in the order they were written, such as
    // a pointer move before a press.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
    steps_ = std::move(steps);
    next_ = 0;
    return true;
}

bool InputScript::Apply(uint64_t frame, eng::World& world, const std::map<std::string, eng::EntityRef>& ids,
                        std::string& error) {
    eng::Input& input = world.input();
    // Releases go before this frame's steps, so a click at frame 5 lets go at frame 6 and a new
    // press at frame 6 still takes hold. The frame is compared for equality, so the caller has to
    // pass every frame number in turn for the button to come up.
    for (auto it = releases_.begin(); it != releases_.end();) {
        if (*it == frame) {
            input.SetButton(0, false);
            it = releases_.erase(it);
        } else {
            ++it;
        }
    }
    // The cursor moves on before the step runs, so a step that fails is not tried again by a later
    // call.
    while (next_ < steps_.size() && steps_[next_].frame <= frame) {
        const ScriptStep& s = steps_[next_++];
        // Steps of frames already gone by are dropped, not caught up: if the first call is for
        // frame 5, those for 1 to 4 never run.
        if (s.frame < frame) continue;
        // Within one step the pointer moves before the button changes, so a press happens at the
        // new position.
        if (s.pointer) input.SetPointer(*s.pointer);
        if (s.button) input.SetButton(*s.button, s.down);
        if (s.key) input.SetKey(*s.key, s.down);
        if (s.scroll) input.SetScroll(*s.scroll);
        // The widget is found and its click point worked out now, from the world as it stands in
        // this frame.
        if (s.click) {
            eng::Vec2 centre;
            std::string why;
            eng::Entity* widget = LookupObject(world, ids, *s.click);
            if (!widget) return Fail(error, file_, s.path + "/click", "no object '" + *s.click + "'");
            if (!eng::FindClickPoint(*widget, centre, why)) return Fail(error, file_, s.path + "/click", why);
            input.SetPointer(centre);
            input.SetButton(0, true);
            releases_.push_back(frame + 1);
        }
        // Calls come last in a step, after its input has been set.
        if (s.callMethod) {
            eng::Entity* target = LookupObject(world, ids, s.callObject);
            if (!target) return Fail(error, file_, s.path + "/call", "no object '" + s.callObject + "'");
            // A status that tests true is a failure. If its path starts with a slash it points
            // into the arguments: for step "/3" a path of "/0" is reported as "/3/args/0", and
            // anything else as "/3/call".
            if (eng::ReadStatus st = eng::CallOperation(*target, *s.callType, *s.callMethod, s.args))
                return Fail(error, file_,
                            s.path + (st->path.rfind("/", 0) == 0 ? "/args" + st->path : "/call"),
                            st->reason);
        }
    }
    return true;
}

}  // namespace app
