#pragma once
// Reflection: each component type declares its scene-set fields, named properties and
// callable operations once, in a static Describe(TypeBuilder<T>&). That one declaration
// drives scene loading, copying, validation, scene-wired events, the harness's watches and
// calls, and the inspector. Types reach scene files only through the explicit TypeRegistry.
// TypeBuilder's member templates read JSON, so they are in describe.h: the source that
// defines a Describe includes it; headers need only this one.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/field_traits.h"

namespace eng {

// Which engine steps a type overrides; the world only lists a component for those.
enum StepBits : uint32_t {
    kStepFirstFrame = 1 << 0,
    kStepFrame = 1 << 1,
    kStepLateFrame = 1 << 2,
    kStepGui = 1 << 3,
};

// The numbers a field or an operation's argument accepts (each component of a vector, each
// element of a list); a value outside it is refused at load or call, so the code behind may
// rely on it. Infinities and NaN are never inside.
struct ValueRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool minOpen = false;  // min itself is refused
    bool maxOpen = false;
    bool Contains(double v) const;
    std::string Text() const;  // "above 0", "at least 1", "0 to 1", ...
};
inline ValueRange Above(double v) {
    return {v, std::numeric_limits<double>::infinity(), true, false};
}
inline ValueRange AtLeast(double v) {
    return {v, std::numeric_limits<double>::infinity(), false, false};
}
inline ValueRange Between(double lo, double hi) {
    return {lo, hi, false, false};
}
inline ValueRange Inside(double lo, double hi) {  // both ends refused
    return {lo, hi, true, true};
}
inline ValueRange AnyValue() {  // for an argument that takes whatever its type reads
    return {};
}

// Range checks per field type: numbers, vectors by component, lists by element.
template <class F>
struct RangeCheck;
ReadStatus OutOfRange(double got, const ValueRange& r);
template <class F>
requires std::is_arithmetic_v<F>
struct RangeCheck<F> {
    static ReadStatus Check(const F& v, const ValueRange& r) {
        if (r.Contains(double(v))) return std::nullopt;
        return OutOfRange(double(v), r);
    }
};
template <class F>
requires std::is_same_v<F, Vec2> || std::is_same_v<F, Vec3> || std::is_same_v<F, Vec4>
struct RangeCheck<F> {
    static ReadStatus Check(const F& v, const ValueRange& r) {
        for (int i = 0; i < F::length(); ++i)
            if (ReadStatus s = RangeCheck<float>::Check(v[i], r)) {
                s->path = "/" + std::to_string(i);
                return s;
            }
        return std::nullopt;
    }
};
template <class E>
struct RangeCheck<std::vector<E>> {
    static ReadStatus Check(const std::vector<E>& v, const ValueRange& r) {
        for (size_t i = 0; i < v.size(); ++i)
            if (ReadStatus s = RangeCheck<E>::Check(v[i], r)) {
                s->path = "/" + std::to_string(i) + s->path;
                return s;
            }
        return std::nullopt;
    }
};

// One reflected field or property. Operations take the owning object (component or struct).
struct FieldInfo {
    std::string name;
    std::string typeName;   // for messages: "a number", "a list of vectors", ...
    bool property = false;  // computed: watched and called, never copied
    bool readOnly = false;
    std::optional<ValueRange> range;  // numbers outside it are refused
    std::function<ReadStatus(void* obj, const Json& value, ReadContext& ctx)> read;
    // Properties with a setter: reads and range-checks a value without setting it (validation).
    std::function<ReadStatus(const Json& value, ReadContext& ctx)> check;
    std::function<Json(const void* obj)> write;
    std::function<void(void* dst, const void* src, const RefRemap& remap)> copy;
    // For list fields: element count and element access (watch "[i]" and ".count").
    std::function<size_t(const void* obj)> count;
    std::function<Json(const void* obj, size_t index)> element;
    // For tools (types, the editor schema): a one-line description, and the value's shape.
    std::string description;
    std::string elementTypeName;           // a list's elements, as typeName
    std::vector<std::string> choices;      // an enumeration's value names (of the elements for a list)
    const TypeInfo* structType = nullptr;  // a plain struct's fields (of the elements for a list)
};

// One callable operation: no argument, or one or two of plain types.
struct MethodInfo {
    std::string name;
    int arity = 0;
    std::function<ReadStatus(Component& self, const Json& args)> call;
    std::vector<std::string> argTypes;                 // as FieldInfo::typeName
    std::vector<std::optional<ValueRange>> argRanges;  // per argument, when declared
    std::string description;
    // Reads the arguments without calling: what scenes are checked with at load.
    std::function<ReadStatus(const Json& args)> check;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::function<std::unique_ptr<Component>()> create;  // null for abstract types
    std::function<bool(const Component&)> isInstance;    // dynamic type test
    uint32_t steps = 0;

    // Own fields first, then the base's; null when none has that name.
    const FieldInfo* FindField(std::string_view field) const;
    const MethodInfo* FindMethod(std::string_view method) const;
    // Every field, base first, in declaration order.
    void AllFields(std::vector<const FieldInfo*>& out) const;
    bool IsA(const TypeInfo& other) const;
};

template <class T>
class TypeBuilder;
template <class T>
const TypeInfo& StructOf();

template <class T>
concept Describable = requires(TypeBuilder<T>& b) {
    T::Describe(b);
};

// The reflection record of T, built on first use from T::Describe.
template <class T>
const TypeInfo& TypeOf();
namespace detail {
// "KT::UI::UI_Manager" -> "UI_Manager", from the compiler's own spelling of T.
std::string ShortTypeName(std::string_view pretty);
template <class T>
std::string TypeNameOf() {
    return ShortTypeName(__PRETTY_FUNCTION__);
}

template <class T>
uint32_t StepsOf() {
    uint32_t s = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFirstFrame), void (Component::*)()>) s |= kStepFirstFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) s |= kStepFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>) s |= kStepLateFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnGui), void (Component::*)()>) s |= kStepGui;
    return s;
}
}  // namespace detail

// Declares a type's fields, properties and operations; the members that take them are
// defined in describe.h.
template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Inherit the base type's fields and operations.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.base = &TypeOf<B>();
        return *this;
    }

    // A scene-set field: read from scene files, copied with templates, watchable.
    // The member may belong to a base class of T.
    template <class F, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, F C::*member);

    // A one-line description of the field, property or operation declared just before.
    TypeBuilder& Doc(std::string text) {
        if (last_ == Last::Field)
            info_.fields.back().description = std::move(text);
        else if (last_ == Last::Method)
            info_.methods.back().description = std::move(text);
        return *this;
    }

    // A numeric field (or vector, or list of them) that accepts only values in range.
    template <class F, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, F C::*member, ValueRange range);

    // A named property: computed by a getter (and a setter, optional). Watchable, not copied.
    template <class G, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Property(std::string name, G (C::*getter)() const,
                                                           void (C::*setter)(G) = nullptr);
    // A property whose setter takes only values in range.
    template <class G, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Property(std::string name, G (C::*getter)() const,
                                                           void (C::*setter)(G), ValueRange range);

    // A callable operation for scene-wired events and the harness's call steps.
    template <class M>
    TypeBuilder& Method(std::string name, M method);
    // An operation whose arguments accept only values in range, one range per argument
    // (AnyValue() for an argument left free); a call outside them is refused with a message.
    template <class M, class... R>
    requires(sizeof...(R) > 0 && (std::is_same_v<R, ValueRange> &&
                                  ...)) TypeBuilder& Method(std::string name, M method, R... ranges);

  private:
    template <class G, class C>
    TypeBuilder& Property(std::string name, G (C::*getter)() const, void (C::*setter)(G),
                          std::optional<ValueRange> range);
    template <class M>
    TypeBuilder& Method(std::string name, M method, std::vector<std::optional<ValueRange>> ranges);

    enum class Last { None, Field, Method };
    TypeInfo& info_;
    Last last_ = Last::None;
};

template <class T>
const TypeInfo& TypeOf() {
    static_assert(std::is_base_of_v<Component, T>, "TypeOf needs a component type");
    static const TypeInfo* info = [] {
        auto* ti = new TypeInfo();  // lives for the program, like the type itself
        ti->name = detail::TypeNameOf<T>();
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            ti->create = [] { return std::unique_ptr<Component>(new T()); };
        ti->isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        ti->steps = detail::StepsOf<T>();
        if constexpr (Describable<T>) {
            TypeBuilder<T> builder(*ti);
            T::Describe(builder);
        }
        return ti;
    }();
    return *info;
}

template <class T>
T& Entity::Add() {
    return static_cast<T&>(Add(TypeOf<T>()));
}

// The reflection record of a plain struct used as a field value (fields only).
template <class T>
const TypeInfo& StructOf() {
    static const TypeInfo* info = [] {
        auto* ti = new TypeInfo();  // lives for the program
        ti->name = detail::TypeNameOf<T>();
        TypeBuilder<T> builder(*ti);
        T::Describe(builder);
        return ti;
    }();
    return *info;
}

ReadStatus ReadStructFields(const TypeInfo& info, void* obj, const Json& v, ReadContext& ctx);
Json WriteStructFields(const TypeInfo& info, const void* obj);
void CopyStructFields(const TypeInfo& info, void* dst, const void* src, const RefRemap& remap);

// An object reference: {"ref": "id/Child/Path"}, a template {"template": "Name"}, or null.
template <>
struct FieldTraits<EntityRef> {
    static const char* Expect() { return "an object reference {\"ref\": id}"; }
    static ReadStatus Read(EntityRef& out, const Json& v, ReadContext& ctx);
    static Json Write(const EntityRef& v);
    static void Copy(EntityRef& dst, const EntityRef& src, const RefRemap& remap) {
        dst = remap.Map(src.Get());
    }
};

ReadStatus ReadComponentRef(Component*& out, const Json& v, ReadContext& ctx, const TypeInfo& type);
Json WriteComponentRef(const Component* c);

// The explicit list of component types that scene files may name.
class TypeRegistry {
  public:
    template <class T>
    void Register() {
        Add(TypeOf<T>());
    }
    void Add(const TypeInfo& type);
    const TypeInfo* Find(std::string_view name) const;
    const std::vector<const TypeInfo*>& All() const { return types_; }

  private:
    std::vector<const TypeInfo*> types_;
};

// The process-wide registry: the engine's types plus whatever the game registers.
TypeRegistry& Types();

// Reads a field of a component or struct by name; false with a reason on failure.
ReadStatus SetField(Component& component, std::string_view field, const Json& value, ReadContext& ctx);
// Copies every scene-set field from src to dst (same type), remapping references.
void CopyFields(Component& dst, const Component& src, const RefRemap& remap);

}  // namespace eng
