/*
 * Converts field values between JSON and C++ and applies this to whole objects through their
 * TypeInfo tables. A reader returns an empty status on success, otherwise a FieldError whose path
 * is relative to the value it was given; code that descends into a list or object prepends its own
 * step, so the path grows on the way out. The struct functions walk the fields of a type and its
 * bases and call the functions stored with each field, while SetField and CopyFields start the
 * same work from a component. One shared registry finds types by name.
 */
#include "platform/core/reflect.h"

#include <cmath>
#include <cstring>

#include "platform/base/mathx.h"
#include "platform/core/describe.h"

namespace eng {

// ---------------------------------------------------------------- messages

std::string JsonKind(const Json& v) {
    // Integers and other numbers get different names, so that refusing 3.5 for an int reads
    // "expected an integer, got a number".
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

std::string Echo(const Json& v) {
    if (v.is_array() || v.is_object()) return JsonKind(v);
    std::string text = v.dump();
    // 57 bytes plus three dots make exactly 60, so a shortened text is no longer than the longest
    // uncut one.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

namespace {
std::string Number(double v) {
    // Both formats below need at most 16 characters, sign and exponent included.
    char buf[32];
    // Whole numbers in full (an int argument's 2147483647), others to float precision.
    if (v == std::floor(v) && std::abs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}
}  // namespace

bool ValueRange::Contains(double v) const {
    // Refused even when both bounds are infinite, which otherwise means no limit.
    if (!std::isfinite(v)) return false;
    if (minOpen ? !(v > min) : !(v >= min)) return false;
    if (maxOpen ? !(v < max) : !(v <= max)) return false;
    return true;
}

std::string ValueRange::Text() const {
    bool lo = std::isfinite(min), hi = std::isfinite(max);
    // The short form suits two closed ends only: 0 and 1 give "0 to 1". If 0 is open the text
    // becomes "above 0 and at most 1", and an infinite end is left out.
    if (lo && hi && !minOpen && !maxOpen) return Number(min) + " to " + Number(max);
    std::string out;
    if (lo) out = (minOpen ? "above " : "at least ") + Number(min);
    if (hi) out += (lo ? " and " : "") + std::string(maxOpen ? "below " : "at most ") + Number(max);
    return out.empty() ? "any number" : out;
}

ReadStatus OutOfRange(double got, const ValueRange& r) {
    return FieldError{"", "must be " + r.Text() + ", got " + Number(got)};
}

ReadStatus Mismatch(const char* expected, const Json& got) {
    return FieldError{"", std::string("expected ") + expected + ", got " + JsonKind(got)};
}

Entity* NullReadContext::ResolveRef(std::string_view, std::string& reason) {
    reason = "references are not allowed here";
    return nullptr;
}
Entity* NullReadContext::ResolveTemplate(std::string_view, std::string& reason) {
    reason = "templates are not allowed here";
    return nullptr;
}
int NullReadContext::LayerIndex(std::string_view) {
    // With this context a layer mask given as a list of names is refused as unknown, while a mask
    // given as a number still reads.
    return -1;
}

// ---------------------------------------------------------------- plain values

Json FieldTraits<bool>::Write(bool v) {
    return v;
}
Json FieldTraits<int>::Write(int v) {
    return v;
}
Json FieldTraits<std::string>::Write(const std::string& v) {
    return v;
}
Json FieldTraits<LayerMask>::Write(LayerMask v) {
    // No layer names can be reached from here, so the mask goes out as a number, a form that Read
    // also takes.
    return v.bits;
}

ReadStatus FieldTraits<bool>::Read(bool& out, const Json& v, ReadContext&) {
    if (!v.is_boolean()) return Mismatch(Expect(), v);
    out = v.get<bool>();
    return std::nullopt;
}

ReadStatus FieldTraits<int>::Read(int& out, const Json& v, ReadContext&) {
    if (v.is_number_integer()) {
        long long x = v.get<long long>();
        if (x < INT32_MIN || x > INT32_MAX) return FieldError{"", "integer out of range"};
        out = int(x);
        return std::nullopt;
    }
    // A float without a fraction counts as an integer: 3.0 reads as 3, while 3.5 falls through to
    // the mismatch. The bound is tested before the cast, which is undefined for values an int
    // cannot hold.
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (std::floor(d) == d && std::fabs(d) < 2147483647.0) {
            out = int(d);
            return std::nullopt;
        }
    }
    return Mismatch(Expect(), v);
}

ReadStatus FieldTraits<float>::Read(float& out, const Json& v, ReadContext&) {
    if (!v.is_number()) return Mismatch(Expect(), v);
    double d = v.get<double>();
    // Tested as a double, before narrowing; the limit lies just under the largest float.
    if (!std::isfinite(d) || std::fabs(d) > 3.4e38) return FieldError{"", "number out of range"};
    out = float(d);
    return std::nullopt;
}

// Floats print with the shortest text that reads back as the same float.
Json FieldTraits<float>::Write(float v) {
    // JSON has no infinity or NaN, so they become null, which Read refuses.
    if (!std::isfinite(v)) return nullptr;
    char buf[32];
    // Nine significant digits identify any float, so the last pass is exact at the latest. 0.1f
    // already stops at six digits as 0.1, where nine would print 0.100000001.
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, double(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    // A whole value such as 2.0f prints as "2" and becomes a JSON integer; Read accepts either
    // kind of number.
    return Json::parse(buf);  // the text is a plain number, so the parse cannot fail
}

ReadStatus FieldTraits<std::string>::Read(std::string& out, const Json& v, ReadContext&) {
    if (!v.is_string()) return Mismatch(Expect(), v);
    out = v.get<std::string>();
    return std::nullopt;
}

namespace {
// Stores each element as it is read, so a failure at index 2 leaves elements 0 and 1 already
// replaced. Color, Quat and Curve read into locals first and so keep their old value on failure.
ReadStatus ReadFloats(float* out, size_t n, const Json& v, const char* expect) {
    if (!v.is_array() || v.size() != n) return Mismatch(expect, v);
    NullReadContext ctx;
    for (size_t i = 0; i < n; ++i) {
        if (ReadStatus s = FieldTraits<float>::Read(out[i], v[i], ctx)) {
            // The float reader leaves the path empty, so the index is the whole path at this
            // level.
            s->path = "/" + std::to_string(i);
            return s;
        }
    }
    return std::nullopt;
}
Json WriteFloats(const float* in, size_t n) {
    Json out = Json::array();
    for (size_t i = 0; i < n; ++i) out.push_back(FieldTraits<float>::Write(in[i]));
    return out;
}
}  // namespace

ReadStatus FieldTraits<Vec2>::Read(Vec2& out, const Json& v, ReadContext&) {
    // The vector readers and writers here treat the members from x onward as an array, which
    // relies on them lying side by side in memory in that order.
    return ReadFloats(&out.x, 2, v, Expect());
}
Json FieldTraits<Vec2>::Write(Vec2 v) {
    return WriteFloats(&v.x, 2);
}
ReadStatus FieldTraits<Vec3>::Read(Vec3& out, const Json& v, ReadContext&) {
    return ReadFloats(&out.x, 3, v, Expect());
}
Json FieldTraits<Vec3>::Write(Vec3 v) {
    return WriteFloats(&v.x, 3);
}
ReadStatus FieldTraits<Vec4>::Read(Vec4& out, const Json& v, ReadContext&) {
    return ReadFloats(&out.x, 4, v, Expect());
}
Json FieldTraits<Vec4>::Write(Vec4 v) {
    return WriteFloats(&v.x, 4);
}

ReadStatus FieldTraits<Color>::Read(Color& out, const Json& v, ReadContext&) {
    // Alpha starts at 1, so a list of three such as [0.5, 0, 0] gives an opaque colour. Lists of
    // any length but three go to the four-float read, which reports the mismatch.
    float c[4] = {1, 1, 1, 1};
    if (v.is_array() && v.size() == 3) {
        if (ReadStatus s = ReadFloats(c, 3, v, Expect())) return s;
    } else if (ReadStatus s = ReadFloats(c, 4, v, Expect())) {
        return s;
    }
    out = {c[0], c[1], c[2], c[3]};
    return std::nullopt;
}
Json FieldTraits<Color>::Write(Color v) {
    float c[4] = {v.r, v.g, v.b, v.a};
    return WriteFloats(c, 4);
}

ReadStatus FieldTraits<Quat>::Read(Quat& out, const Json& v, ReadContext&) {
    Vec3 e;
    if (ReadStatus s = ReadFloats(&e.x, 3, v, Expect())) return s;
    out = QuatFromEuler(e);
    return std::nullopt;
}
Json FieldTraits<Quat>::Write(Quat v) {
    // Several sets of Euler angles describe the same rotation, so the angles written need not be
    // the ones that were read.
    Vec3 e = EulerFromQuat(v);
    return WriteFloats(&e.x, 3);
}

ReadStatus FieldTraits<LayerMask>::Read(LayerMask& out, const Json& v, ReadContext& ctx) {
    if (v.is_number_integer()) {
        long long bits = v.get<long long>();
        // Negative numbers pass as bit patterns: -1 converts to all 32 bits set, which is every
        // layer.
        if (bits < INT32_MIN || bits > UINT32_MAX) return FieldError{"", "layer mask out of range"};
        out.bits = uint32_t(bits);
        return std::nullopt;
    }
    if (!v.is_array()) return Mismatch(Expect(), v);
    // Filled aside and assigned at the end, so an unknown name leaves the old mask in place. An
    // empty list gives a mask without layers.
    LayerMask mask;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_string())
            return FieldError{"/" + std::to_string(i), "expected a layer name, got " + JsonKind(v[i])};
        int layer = ctx.LayerIndex(v[i].get<std::string>());
        if (layer < 0)
            return FieldError{"/" + std::to_string(i), "unknown layer '" + v[i].get<std::string>() + "'"};
        // Layers 0 and 3 give 1 | 8 = 9. The shift is defined for indices up to 31, the width of
        // the mask.
        mask.bits |= 1u << layer;
    }
    out = mask;
    return std::nullopt;
}

ReadStatus ReadEnum(int& out, const Json& v, std::span<const EnumValue> values) {
    // Names are gathered during the search, so once nothing has matched the list for the message
    // is complete.
    std::string names;
    for (const EnumValue& e : values) {
        if (v.is_string() && v.get<std::string>() == e.name) {
            out = e.value;
            return std::nullopt;
        }
        // A number is accepted only if an entry has that value. When entries share a value, the
        // first match ends the search, with the same result.
        if (v.is_number_integer() && v.get<long long>() == e.value) {
            out = e.value;
            return std::nullopt;
        }
        names += names.empty() ? "" : ", ";
        names += e.name;
    }
    if (!v.is_string() && !v.is_number_integer()) return Mismatch("an enumeration value name", v);
    return FieldError{"", "unknown value " + Echo(v) + " (one of: " + names + ")"};
}

Json WriteEnum(int value, std::span<const EnumValue> values) {
    for (const EnumValue& e : values)
        if (e.value == value) return e.name;
    // A value without a name goes out as its number, which ReadEnum would refuse for the same
    // table.
    return value;
}

ReadStatus FieldTraits<Curve>::Read(Curve& out, const Json& v, ReadContext&) {
    if (!v.is_object() || !v.contains("keys")) return Mismatch(Expect(), v);
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "keys") return FieldError{"/" + it.key(), "unknown curve entry (only \"keys\")"};
    const Json& keys = v["keys"];
    if (!keys.is_array()) return FieldError{"/keys", "expected a list of keys, got " + JsonKind(keys)};
    // Keys are collected here first, so out changes only after the last one has been read.
    std::vector<CurveKeySpec> specs;
    for (size_t i = 0; i < keys.size(); ++i) {
        const Json& k = keys[i];
        std::string path = "/keys/" + std::to_string(i);
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            return FieldError{path, "expected a key [t, v] or [t, v, inTangent, outTangent]"};
        float f[4] = {0, 0, 0, 0};
        // The size was checked above, so what can fail is an element. A bad second number in the
        // third key is reported as /keys/2/1.
        if (ReadStatus s = ReadFloats(f, k.size(), k, "numbers"))
            return FieldError{path + s->path, s->reason};
        if (k.size() == 4)
            specs.emplace_back(f[0], f[1], f[2], f[3]);
        else
            specs.emplace_back(f[0], f[1]);
    }
    out = Curve::FromKeys(std::move(specs));
    return std::nullopt;
}

Json FieldTraits<Curve>::Write(const Curve& v) {
    Json keys = Json::array();
    for (const CurveKey& k : v.Keys()) {
        float f[4] = {k.time, k.value, k.inTangent, k.outTangent};
        // Tangents are written for each key, so the result reads back through the four-number form
        // and no smooth tangents are worked out anew.
        keys.push_back(WriteFloats(f, 4));
    }
    return Json{{"keys", keys}};
}

// ---------------------------------------------------------------- references

ReadStatus FieldTraits<EntityRef>::Read(EntityRef& out, const Json& v, ReadContext& ctx) {
    // Null is a valid value that clears the reference, unlike a name that cannot be resolved,
    // which is an error and leaves out as it was.
    if (v.is_null()) {
        out = EntityRef();
        return std::nullopt;
    }
    std::string reason;
    // The size test refuses extra entries, including an object that has both "ref" and "template".
    if (v.is_object() && v.size() == 1 && v.contains("ref") && v["ref"].is_string()) {
        Entity* e = ctx.ResolveRef(v["ref"].get<std::string>(), reason);
        if (!e) return FieldError{"/ref", reason};
        out = e;
        return std::nullopt;
    }
    if (v.is_object() && v.size() == 1 && v.contains("template") && v["template"].is_string()) {
        Entity* e = ctx.ResolveTemplate(v["template"].get<std::string>(), reason);
        if (!e) return FieldError{"/template", reason};
        out = e;
        return std::nullopt;
    }
    return Mismatch("{\"ref\": id} or {\"template\": name}", v);
}

Json FieldTraits<EntityRef>::Write(const EntityRef& v) {
    // Gives the bare name, for display: Read does not take a plain string, so this output cannot
    // be read back as a reference.
    Entity* e = v.Get();
    return e ? Json(e->name()) : Json(nullptr);
}

ReadStatus ReadComponentRef(Component*& out, const Json& v, ReadContext& ctx, const TypeInfo& type) {
    EntityRef ref;
    // Component references share the JSON form of object references; the component is then looked
    // up on the object found. Null gives a null pointer, but an object lacking the component is an
    // error.
    if (ReadStatus s = FieldTraits<EntityRef>::Read(ref, v, ctx)) return s;
    if (!ref) {
        out = nullptr;
        return std::nullopt;
    }
    out = ref->Get(type);
    if (!out) return FieldError{"", "object '" + ref->name() + "' has no " + type.name + " component"};
    return std::nullopt;
}

Json WriteComponentRef(const Component* c) {
    return c ? Json(c->entity().name()) : Json(nullptr);
}

// ---------------------------------------------------------------- structs

ReadStatus ReadStructFields(const TypeInfo& info, void* obj, const Json& v, ReadContext& ctx) {
    if (!v.is_object()) return Mismatch("an object", v);
    // The JSON's entries drive the loop, so fields it omits keep their current values. Entries
    // handled before a failing one have already been stored.
    for (auto it = v.begin(); it != v.end(); ++it) {
        const FieldInfo* f = info.FindField(it.key());
        if (!f || !f->read)
            return FieldError{"/" + it.key(), "unknown field '" + it.key() + "' of " + info.name};
        if (ReadStatus s = f->read(obj, it.value(), ctx)) {
            // An error at "/1" inside a field named "offset" leaves here as "/offset/1"; nested
            // structs add one step per level.
            s->path = "/" + it.key() + s->path;
            return s;
        }
    }
    return std::nullopt;
}

Json WriteStructFields(const TypeInfo& info, const void* obj) {
    Json out = Json::object();
    std::vector<const FieldInfo*> fields;
    info.AllFields(fields);
    // Base fields come first, so a derived field of the same name replaces the base's entry, in
    // line with FindField. Unlike read and copy, write is called without a check, so each field
    // needs one.
    for (const FieldInfo* f : fields) out[f->name] = f->write(obj);
    return out;
}

// Base fields first, as AllFields lists them; walked in place, since copies are made in play
// (bullets' hit effects, strikes) and a list per copy would allocate each time.
void CopyStructFields(const TypeInfo& info, void* dst, const void* src, const RefRemap& remap) {
    // The same two pointers go to each level, so a base type's copy functions must accept the
    // address of the derived object.
    if (info.base) CopyStructFields(*info.base, dst, src, remap);
    for (const FieldInfo& f : info.fields)
        if (f.copy) f.copy(dst, src, remap);
}

// ---------------------------------------------------------------- types

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    // The search runs from the derived type to its bases, so a derived field hides a base field of
    // the same name. FindMethod follows the same order.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == field) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const MethodInfo& m : t->methods)
            if (m.name == method) return &m;
    return nullptr;
}

void TypeInfo::AllFields(std::vector<const FieldInfo*>& out) const {
    // Appends without clearing out. The pointers lead into the types' own field lists and hold
    // only while those lists stay unchanged.
    if (base) base->AllFields(out);
    for (const FieldInfo& f : fields) out.push_back(&f);
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    // Types are compared by address, so a type must have a single TypeInfo. A type counts as being
    // itself.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

namespace detail {
std::string ShortTypeName(std::string_view pretty) {
    // GCC: "... [with T = ns::Name; ...]" or "... [with T = ns::Name]"; clang: "... [T = ns::Name]".
    size_t start = pretty.find("T = ");
    // Without the marker the whole text is returned, so the name is never empty for want of a
    // match.
    if (start == std::string_view::npos) return std::string(pretty);
    start += 4;
    size_t end = pretty.find_first_of(";]", start);
    // For "[with T = eng::Lamp; ...]" this is "eng::Lamp", and the cut after the last "::" leaves
    // "Lamp". If no end mark is found, the count is larger than the text and substr stops at its
    // end.
    std::string_view full = pretty.substr(start, end - start);
    size_t colon = full.rfind("::");
    return std::string(colon == std::string_view::npos ? full : full.substr(colon + 2));
}
}  // namespace detail

void TypeRegistry::Add(const TypeInfo& type) {
    ENG_ASSERT(Find(type.name) == nullptr || Find(type.name) == &type, "two component types share a name");
    // Adding the same type again changes nothing. The registry keeps a pointer, so the TypeInfo
    // must outlive it.
    if (!Find(type.name)) types_.push_back(&type);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    for (const TypeInfo* t : types_)
        if (t->name == name) return t;
    return nullptr;
}

TypeRegistry& Types() {
    // Built on the first call, so code that runs during static initialisation can already register
    // types.
    static TypeRegistry registry;
    return registry;
}

ReadStatus SetField(Component& component, std::string_view field, const Json& value, ReadContext& ctx) {
    const FieldInfo* f = component.type().FindField(field);
    if (!f) return FieldError{"", "unknown field '" + std::string(field) + "' of " + component.type().name};
    // Tells a read-only field from an unknown one, where ReadStructFields calls both unknown.
    if (!f->read)
        return FieldError{"",
                          "field '" + std::string(field) + "' of " + component.type().name + " is read-only"};
    // The field's name is not prepended, so an error path stays relative to the value passed in.
    return f->read(&component, value, ctx);
}

void CopyFields(Component& dst, const Component& src, const RefRemap& remap) {
    // Being related is not enough: one type's table is applied to both objects. Fields without a
    // copy function are skipped and keep their value in dst.
    ENG_ASSERT(&dst.type() == &src.type(), "copying fields between different types");
    CopyStructFields(src.type(), &dst, &src, remap);
}

}  // namespace eng
