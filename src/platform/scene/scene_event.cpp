/*
 * Runs the calls a scene wires to an event, then the listeners added by code. Reading a scene
 * resolves each "Type.Method" to its type and method and checks the target and arguments, so
 * Invoke only has to look up the live object and its component. Wired calls are saved and copied
 * with the scene data; listeners are neither.
 */
#include "platform/scene/scene_event.h"

#include <nlohmann/json.hpp>

#include "platform/base/log.h"

namespace eng {

int SceneEvent::AddListener(std::function<void()> fn) {
    // Removing a listener does not turn the counter back, so an old id does not come to mean a
    // newer listener.
    int id = nextId_++;
    listeners_.push_back({id, std::move(fn)});
    return id;
}

void SceneEvent::RemoveListener(int id) {
    // An id that is not in the list, such as one removed before, does nothing.
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->id == id) {
            listeners_.erase(it);
            return;
        }
}

void SceneEvent::RemoveAllListeners() {
    listeners_.clear();
}

void SceneEvent::Invoke() {
    // Copies: a call may change this event (a page re-wiring its buttons, say).
    std::vector<WiredCall> wired = calls;
    static const Json noArgs = Json::array();
    for (const WiredCall& c : wired) {
        Entity* target = c.target.Get();
        // The target may be gone since loading; its call is skipped without an error.
        if (!target) continue;
        // A failed call is logged and the next ones still run.
        if (ReadStatus s = CallOperation(*target, *c.type, *c.method, c.args ? *c.args : noArgs))
            Log::Error("Wired call " + c.type->name + "." + c.method->name + " failed: " + s->reason);
    }
    // Copied only after the wired calls, so a listener that one of them adds runs in this same
    // Invoke. One added by another listener waits for the next.
    std::vector<Listener> listeners = listeners_;
    for (const Listener& l : listeners) l.fn();
}

ReadStatus CallOperation(Entity& target, const TypeInfo& type, const MethodInfo& method, const Json& args) {
    // Looked up at each call, because the component may have been removed since the event was
    // read.
    Component* c = target.Get(type);
    if (!c) return FieldError{"", "object '" + target.name() + "' has no " + type.name + " component"};
    return method.call(*c, args);
}

ReadStatus FieldTraits<SceneEvent>::Read(SceneEvent& out, const Json& v, ReadContext& ctx) {
    if (!v.is_array()) return Mismatch(Expect(), v);
    // Collected aside, so an error in a later call leaves out unchanged. Success replaces the
    // wired calls but keeps the listeners.
    std::vector<WiredCall> calls;
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& item = v[i];
        std::string at = "/" + std::to_string(i);
        if (!item.is_object()) return FieldError{at, "expected a call object, got " + JsonKind(item)};
        for (auto it = item.begin(); it != item.end(); ++it)
            if (it.key() != "target" && it.key() != "call" && it.key() != "args")
                return FieldError{at + "/" + it.key(), "unknown entry (target, call, args)"};
        if (!item.contains("target")) return FieldError{at, "missing \"target\""};
        if (!item.contains("call") || !item["call"].is_string())
            return FieldError{at + "/call", "expected \"Type.Method\""};
        WiredCall call;
        if (ReadStatus s = FieldTraits<EntityRef>::Read(call.target, item["target"], ctx))
            return FieldError{at + "/target" + s->path, s->reason};
        if (!call.target) return FieldError{at + "/target", "a wired call needs a target"};
        std::string name = item["call"].get<std::string>();
        // The first dot splits the name: "Door.Open" is type Door, method Open.
        size_t dot = name.find('.');
        if (dot == std::string::npos)
            return FieldError{at + "/call", "expected \"Type.Method\", got \"" + name + "\""};
        call.type = Types().Find(name.substr(0, dot));
        if (!call.type)
            return FieldError{at + "/call", "unknown component type '" + name.substr(0, dot) + "'"};
        call.method = call.type->FindMethod(name.substr(dot + 1));
        if (!call.method)
            return FieldError{at + "/call",
                              call.type->name + " has no callable operation '" + name.substr(dot + 1) + "'"};
        // The component must already be on the target when the event is read.
        if (!call.target->Get(*call.type))
            return FieldError{at + "/target", "object '" + call.target->name() + "' has no " +
                                                  call.type->name + " component"};
        // Leaving "args" out means an empty list, which only fits a method of arity 0.
        Json args = item.contains("args") ? item["args"] : Json::array();
        if (!args.is_array() || int(args.size()) != call.method->arity)
            return FieldError{at + "/args", call.type->name + "." + call.method->name + " takes " +
                                                std::to_string(call.method->arity) + " argument(s)"};
        // The arguments are read now, so a wrong type is found at load, not when the event fires.
        if (ReadStatus s = call.method->check(args))
            return FieldError{at + "/args" + s->path,
                              call.type->name + "." + call.method->name + ": " + s->reason};
        // Held as shared constant data, so the copies Invoke and Copy make do not duplicate the
        // JSON.
        call.args = std::make_shared<const Json>(std::move(args));
        calls.push_back(std::move(call));
    }
    out.calls = std::move(calls);
    return std::nullopt;
}

Json FieldTraits<SceneEvent>::Write(const SceneEvent& v) {
    Json out = Json::array();
    for (const WiredCall& c : v.calls) {
        Entity* t = c.target.Get();
        out.push_back(
            {{"target", t ? Json(t->name()) : Json(nullptr)}, {"call", c.type->name + "." + c.method->name}});
    }
    return out;
}

void FieldTraits<SceneEvent>::Copy(SceneEvent& dst, const SceneEvent& src, const RefRemap& remap) {
    dst.calls = src.calls;
    // The copied calls still point at the source's targets, so each goes through the remap.
    // Listeners of dst are left as they are.
    for (WiredCall& c : dst.calls) c.target = remap.Map(c.target.Get());
}

}  // namespace eng
