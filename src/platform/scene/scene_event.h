#pragma once
// An event whose calls are wired in the scene file, plus listeners added by code.
// Wired calls name an object, a component type and a callable operation:
//   [{"target": {"ref": "id"}, "call": "Type.Method", "args": [2]}]
// Code listeners can be removed as a group; wired calls always stay.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace eng {

struct WiredCall {
    EntityRef target;
    const TypeInfo* type = nullptr;
    const MethodInfo* method = nullptr;
    // The argument list; null for none. Shared by copies of the event and never changed, so
    // the header needs JSON only declared.
    std::shared_ptr<const Json> args;
};

class SceneEvent {
  public:
    std::vector<WiredCall> calls;

    int AddListener(std::function<void()> fn);
    void RemoveListener(int id);
    void RemoveAllListeners();  // code listeners only
    size_t listenerCount() const { return listeners_.size(); }
    // Wired calls in order, then code listeners in the order added. A wired target that is
    // gone is skipped.
    void Invoke();

  private:
    struct Listener {
        int id;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

// Reads one wired call list; checks that the type, operation and arguments fit.
template <>
struct FieldTraits<SceneEvent> {
    static const char* Expect() {
        return "a list of calls [{\"target\": {\"ref\": id}, \"call\": \"Type.Method\"}]";
    }
    static ReadStatus Read(SceneEvent& out, const Json& v, ReadContext& ctx);
    static Json Write(const SceneEvent& v);
    static void Copy(SceneEvent& dst, const SceneEvent& src, const RefRemap& remap);
};

// Calls a reflected operation on the first component of that type on the object.
ReadStatus CallOperation(Entity& target, const TypeInfo& type, const MethodInfo& method, const Json& args);

}  // namespace eng
