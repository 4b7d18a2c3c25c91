#pragma once
// How each field type reads from scene JSON, prints for watches and copies with reference
// redirection. Add a specialisation of FieldTraits to teach the engine a new field type.
// JSON is only declared here: the templates that read and write values inside it are in
// field_traits_json.h, for the sources that define a type's Describe.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/curve.h"
#include "platform/base/types.h"
#include "platform/core/refs.h"

namespace eng {

using Json = nlohmann::json;

// A reason for refusing a value; path is relative to the value, JSON-pointer style.
struct FieldError {
    std::string path;
    std::string reason;
};
using ReadStatus = std::optional<FieldError>;

// What reading a value may need to resolve: references, templates and layer names.
class ReadContext {
  public:
    virtual ~ReadContext() = default;
    // {"ref": "id/Child/Path"}: the object, or null with a reason.
    virtual Entity* ResolveRef(std::string_view ref, std::string& reason) = 0;
    // {"template": "Name"}: the template's root, or null with a reason.
    virtual Entity* ResolveTemplate(std::string_view name, std::string& reason) = 0;
    // A layer's index, or -1 when no layer has that name.
    virtual int LayerIndex(std::string_view name) = 0;
};

// For values that may hold no references (call arguments).
class NullReadContext : public ReadContext {
  public:
    Entity* ResolveRef(std::string_view, std::string& reason) override;
    Entity* ResolveTemplate(std::string_view, std::string& reason) override;
    int LayerIndex(std::string_view name) override;
};

// Redirects references into a copied tree; anything outside maps to itself.
class RefRemap {
  public:
    virtual ~RefRemap() = default;
    virtual Entity* Map(Entity* e) const = 0;
    virtual Component* Map(Component* c) const = 0;
};

// Names of enumeration values; specialise with ENG_ENUM.
struct EnumValue {
    const char* name;
    int value;
};
template <class E>
struct EnumNames;

#define ENG_ENUM(E, ...)                                          \
    template <>                                                   \
    struct eng::EnumNames<E> {                                    \
        static std::span<const ::eng::EnumValue> Values() {       \
            static const ::eng::EnumValue values[] = __VA_ARGS__; \
            return values;                                        \
        }                                                         \
    }

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::Values();
};

// A bit per layer.
struct LayerMask {
    uint32_t bits = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    friend bool operator==(LayerMask, LayerMask) = default;
};

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

template <class T, class Enable = void>
struct FieldTraits;  // no default: an unknown field type is a compile error

std::string JsonKind(const Json& v);  // "a number", "a string", ... for messages
std::string Echo(const Json& v);      // a value as messages quote it: short scalars, kinds of the rest
ReadStatus Mismatch(const char* expected, const Json& got);

// Plain values copy by assignment.
template <class T>
struct PlainTraits {
    static void Copy(T& dst, const T& src, const RefRemap&) { dst = src; }
};

template <>
struct FieldTraits<bool> : PlainTraits<bool> {
    static const char* Expect() { return "a boolean"; }
    static ReadStatus Read(bool& out, const Json& v, ReadContext&);
    static Json Write(bool v);
};

template <>
struct FieldTraits<int> : PlainTraits<int> {
    static const char* Expect() { return "an integer"; }
    static ReadStatus Read(int& out, const Json& v, ReadContext&);
    static Json Write(int v);
};

template <>
struct FieldTraits<float> : PlainTraits<float> {
    static const char* Expect() { return "a number"; }
    static ReadStatus Read(float& out, const Json& v, ReadContext&);
    static Json Write(float v);
};

template <>
struct FieldTraits<std::string> : PlainTraits<std::string> {
    static const char* Expect() { return "a string"; }
    static ReadStatus Read(std::string& out, const Json& v, ReadContext&);
    static Json Write(const std::string& v);
};

template <>
struct FieldTraits<Vec2> : PlainTraits<Vec2> {
    static const char* Expect() { return "a 2-vector [x, y]"; }
    static ReadStatus Read(Vec2& out, const Json& v, ReadContext&);
    static Json Write(Vec2 v);
};

template <>
struct FieldTraits<Vec3> : PlainTraits<Vec3> {
    static const char* Expect() { return "a vector [x, y, z]"; }
    static ReadStatus Read(Vec3& out, const Json& v, ReadContext&);
    static Json Write(Vec3 v);
};

template <>
struct FieldTraits<Vec4> : PlainTraits<Vec4> {
    static const char* Expect() { return "a 4-vector [x, y, z, w]"; }
    static ReadStatus Read(Vec4& out, const Json& v, ReadContext&);
    static Json Write(Vec4 v);
};

template <>
struct FieldTraits<Color> : PlainTraits<Color> {
    static const char* Expect() { return "a colour [r, g, b, a]"; }
    static ReadStatus Read(Color& out, const Json& v, ReadContext&);
    static Json Write(Color v);
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<Quat> : PlainTraits<Quat> {
    static const char* Expect() { return "Euler angles [x, y, z] in degrees"; }
    static ReadStatus Read(Quat& out, const Json& v, ReadContext&);
    static Json Write(Quat v);
};

template <>
struct FieldTraits<LayerMask> : PlainTraits<LayerMask> {
    static const char* Expect() { return "a layer mask (a list of layer names)"; }
    static ReadStatus Read(LayerMask& out, const Json& v, ReadContext& ctx);
    static Json Write(LayerMask v);
};

ReadStatus ReadEnum(int& out, const Json& v, std::span<const EnumValue> values);
Json WriteEnum(int value, std::span<const EnumValue> values);

// {"keys": [[t, v], [t, v, inTangent, outTangent]]}; a key without tangents gets smooth ones.
template <>
struct FieldTraits<Curve> : PlainTraits<Curve> {
    static const char* Expect() { return "a curve {\"keys\": [[t, v], ...]}"; }
    static ReadStatus Read(Curve& out, const Json& v, ReadContext&);
    static Json Write(const Curve& v);
};

}  // namespace eng
