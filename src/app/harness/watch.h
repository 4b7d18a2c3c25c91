#pragma once
// Watches of the run harness: "OBJECT:FIELD" read each reported frame.
// FIELD is position, localPosition, rotation, localRotation, localScale, active, or
// Type.field (a reflected field or property) with an optional [i] or .count for lists.
// time:timeScale, time:frameCount, time:time and scene:name are built in, and so are
// count:Name (live objects of that name) and count:tag=Tag (live objects with that tag).
#include <map>
#include <string>
#include <vector>

#include "app/output/json_line.h"
#include "platform/core/refs.h"

namespace eng {
class World;
struct TypeInfo;
struct FieldInfo;
}  // namespace eng

namespace app {

struct Watch {
    enum class Kind {
        Builtin,
        CountName,
        CountTag,
        Position,
        LocalPosition,
        Rotation,
        LocalRotation,
        LocalScale,
        Active,
        Field
    };
    enum class Part { Whole, Element, Count };
    std::string text;
    std::string object;
    std::string counted;  // the name or tag a count watch counts
    Kind kind = Kind::Field;
    const eng::TypeInfo* type = nullptr;
    const eng::FieldInfo* field = nullptr;
    Part part = Part::Whole;
    size_t index = 0;
    bool reportedUnreadable = false;
};

// Parses one watch; false with a reason for a malformed one or an unknown type or field.
bool ParseWatch(const std::string& text, Watch& out, std::string& error);

// Reads a watch; null with a reason when the object, component or element is not there.
nlohmann::ordered_json ReadWatch(eng::World& world, const std::map<std::string, eng::EntityRef>& ids,
                                 const Watch& w, std::string& reason);

}  // namespace app
