/*
 * Turns a watch text such as Player:position into a resolved Watch, then reads its present value
 * from a world as JSON. ParseWatch does the splitting and the type lookup once, so ReadWatch just
 * branches on the kind and follows the stored type and field pointers. Parsing never looks at the
 * world: whether the object, component or list entry exists is settled at each read. Component
 * types have to be registered before a Type.field watch is parsed.
 */
#include "app/harness/watch.h"

#include <nlohmann/json.hpp>

#include "app/host/object_lookup.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"

namespace app {
namespace {

using eng::FieldTraits;
using eng::Vec3;

OrderedJson Ordered(const eng::Json& j) {
    return OrderedJson(j);  // converts between the two JSON flavours without text
}

}  // namespace

// Fills a local Watch and assigns it to out at the successful returns alone, so a failed parse
// leaves out as it was.
bool ParseWatch(const std::string& text, Watch& out, std::string& error) {
    // Tested before the general split, so a counted name may hold colons: count:a:b counts objects
    // named a:b.
    if (text.rfind("count:", 0) == 0) {
        Watch w;
        w.text = text;
        w.object = "count";
        w.counted = text.substr(6);
        w.kind = Watch::Kind::CountName;
        if (w.counted.rfind("tag=", 0) == 0) {
            w.kind = Watch::Kind::CountTag;
            w.counted = w.counted.substr(4);
        }
        // Catches both count: and count:tag= with nothing after them.
        if (w.counted.empty()) {
            error = "watch '" + text + "': expected count:Name or count:tag=Tag";
            return false;
        }
        out = w;
        return true;
    }
    // Splits at the last colon, so an object name may hold colons itself: a:b:position reads the
    // position of a:b.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        error = "watch '" + text + "': expected OBJECT:FIELD";
        return false;
    }
    Watch w;
    w.text = text;
    w.object = text.substr(0, colon);
    std::string field = text.substr(colon + 1);
    // These two names are reserved: time:position is refused as an unknown built-in and is not
    // looked up as an object.
    if (w.object == "time" || w.object == "scene") {
        static const char* builtins[] = {"time:timeScale", "time:frameCount", "time:time", "scene:name"};
        for (const char* b : builtins)
            if (text == b) {
                w.kind = Watch::Kind::Builtin;
                out = w;
                return true;
            }
        error = "watch '" + text +
                "': unknown built-in value (time:timeScale, time:frameCount, time:time, scene:name, "
                "count:Name, count:tag=Tag)";
        return false;
    }
    static const std::pair<const char*, Watch::Kind> poses[] = {
        {"position", Watch::Kind::Position},     {"localPosition", Watch::Kind::LocalPosition},
        {"rotation", Watch::Kind::Rotation},     {"localRotation", Watch::Kind::LocalRotation},
        {"localScale", Watch::Kind::LocalScale}, {"active", Watch::Kind::Active}};
    for (const auto& [name, kind] : poses)
        if (field == name) {
            w.kind = kind;
            out = w;
            return true;
        }
    // The first dot ends the type name; Bag.items.count gives type Bag and rest items.count.
    size_t dot = field.find('.');
    if (dot == std::string::npos) {
        error = "watch '" + text + "': unknown field '" + field +
                "' (position, localPosition, rotation, localRotation, localScale, active or Type.field)";
        return false;
    }
    std::string typeName = field.substr(0, dot);
    std::string rest = field.substr(dot + 1);
    w.type = eng::Types().Find(typeName);
    if (!w.type) {
        error = "watch '" + text + "': unknown component type '" + typeName + "'";
        return false;
    }
    // The suffix needs a field name before it. Bag.items.count is the length of items, while
    // Bag.count has the rest count and reads a field of that name.
    if (rest.size() > 6 && rest.compare(rest.size() - 6, 6, ".count") == 0) {
        w.part = Watch::Part::Count;
        rest.resize(rest.size() - 6);
    } else if (size_t open = rest.find('['); open != std::string::npos) {
        // Requires a closing bracket at the end and at least one character between the two. For
        // items[3], open is 5 and the size 8, so 7 > 7 lets it pass; for items[], 7 > 6 refuses
        // it.
        if (rest.back() != ']' || open + 2 > rest.size() - 1) {
            error = "watch '" + text + "': expected Type.field[index]";
            return false;
        }
        std::string digits = rest.substr(open + 1, rest.size() - open - 2);
        // Nine digits at most keep the value under a billion, so stoul below cannot go out of
        // range.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            error = "watch '" + text + "': the index must be a whole number";
            return false;
        }
        w.part = Watch::Part::Element;
        w.index = std::stoul(digits);
        rest.resize(open);
    }
    w.field = w.type->FindField(rest);
    if (!w.field) {
        error = "watch '" + text + "': " + typeName + " has no field '" + rest + "'";
        return false;
    }
    // A field's count function marks it as a list. ReadWatch calls it without testing, so this
    // check has to stay ahead of it.
    if (w.part != Watch::Part::Whole && !w.field->count) {
        error = "watch '" + text + "': " + typeName + "." + rest + " is not a list";
        return false;
    }
    out = w;
    return true;
}

// Expects a Watch that ParseWatch filled. The reason is written on failure and not cleared on
// success.
OrderedJson ReadWatch(eng::World& world, const std::map<std::string, eng::EntityRef>& ids, const Watch& w,
                      std::string& reason) {
    if (w.kind == Watch::Kind::Builtin) {
        const eng::Time& t = world.time();
        if (w.text == "time:timeScale") return Ordered(FieldTraits<float>::Write(t.timeScale));
        if (w.text == "time:frameCount") return t.frameCount;
        if (w.text == "time:time") return Ordered(FieldTraits<float>::Write(float(t.time)));
        return world.sceneName();
    }
    if (w.kind == Watch::Kind::CountName || w.kind == Watch::Kind::CountTag) {
        const bool byTag = w.kind == Watch::Kind::CountTag;
        int64_t n = 0;
        world.Visit(
            [&](eng::Entity& e) {
                // Objects already waiting to be destroyed are left out. No match gives 0, not null
                // with a reason.
                if (!e.destroyPending() && (byTag ? e.tag() : e.name()) == w.counted) ++n;
                return false;
            },
            false);
        return n;
    }
    eng::Entity* e = LookupObject(world, ids, w.object);
    if (!e) {
        reason = "no object '" + w.object + "'";
        return nullptr;
    }
    eng::Transform& tr = e->transform();
    switch (w.kind) {
        case Watch::Kind::Position:
            return Ordered(FieldTraits<Vec3>::Write(tr.position()));
        case Watch::Kind::LocalPosition:
            return Ordered(FieldTraits<Vec3>::Write(tr.localPosition()));
        case Watch::Kind::Rotation:
            return Ordered(FieldTraits<Vec3>::Write(tr.eulerAngles()));
        case Watch::Kind::LocalRotation:
            return Ordered(FieldTraits<Vec3>::Write(tr.localEulerAngles()));
        case Watch::Kind::LocalScale:
            return Ordered(FieldTraits<Vec3>::Write(tr.localScale()));
        case Watch::Kind::Active:
            return e->activeInHierarchy();
        default:
            break;
    }
    // Only the Field kind gets this far, and ParseWatch accepts that kind only with a type and
    // field found.
    eng::Component* c = e->Get(*w.type);
    if (!c) {
        reason = "object '" + e->name() + "' has no " + w.type->name + " component";
        return nullptr;
    }
    if (w.part == Watch::Part::Count) return w.field->count(c);
    if (w.part == Watch::Part::Element) {
        size_t n = w.field->count(c);
        // Checked at every read because the list's length is known only now: index 3 of 3 entries
        // is past the end.
        if (w.index >= n) {
            reason =
                "index " + std::to_string(w.index) + " is past the end (" + std::to_string(n) + " entries)";
            return nullptr;
        }
        return Ordered(w.field->element(c, w.index));
    }
    return Ordered(w.field->write(c));
}

}  // namespace app
