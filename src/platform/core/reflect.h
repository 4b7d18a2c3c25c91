#pragma once
// Reflection: each component type declares its scene-set fields, named properties and
// callable operations once, in a static Describe(TypeBuilder<T>&). That one declaration
// drives scene loading, copying, validation, scene-wired events, the harness's watches and
// calls, and the inspector. Types reach scene files only through the explicit TypeRegistry.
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
template <class T, class Self>
struct MemberTraits;
template <class C, class R, class... A, class Self>
struct MemberTraits<R (C::*)(A...), Self> {
    static constexpr int arity = sizeof...(A);
    using Args = std::tuple<std::decay_t<A>...>;
};
template <class C, class R, class... A, class Self>
struct MemberTraits<R (C::*)(A...) const, Self> : MemberTraits<R (C::*)(A...), Self> {};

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

// Field operations carry objects as void*: a component's is its Component* address (so that
// a base type's fields work on derived objects), a struct's its own address.
template <class T>
T* As(void* obj) {
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(static_cast<Component*>(obj));
    else
        return static_cast<T*>(obj);
}
template <class T>
const T* As(const void* obj) {
    return As<T>(const_cast<void*>(obj));
}

template <class V>
concept RangeCheckable = requires(const V& v, const ValueRange& r) {
    RangeCheck<V>::Check(v, r);
};

// Reads the arguments into tuple, each checked against its range when one is declared.
template <class Tuple, size_t... I>
ReadStatus ReadArgs([[maybe_unused]] Tuple& tuple, [[maybe_unused]] const Json& args,
                    [[maybe_unused]] const std::vector<std::optional<ValueRange>>& ranges,
                    std::index_sequence<I...>) {
    ReadStatus status;
    [[maybe_unused]] NullReadContext ctx;
    [[maybe_unused]] auto one = [&](auto& slot, size_t index) {
        using V = std::decay_t<decltype(slot)>;
        if (status) return;
        status = FieldTraits<V>::Read(slot, args[index], ctx);
        if constexpr (RangeCheckable<V>)
            if (!status && index < ranges.size() && ranges[index])
                status = RangeCheck<V>::Check(slot, *ranges[index]);
        if (status) status->path = "/" + std::to_string(index) + status->path;
    };
    (one(std::get<I>(tuple), I), ...);
    return status;
}
template <class V>
void DescribeShape(FieldInfo& f) {
    if constexpr (IsList<V>::value) {
        using E = typename V::value_type;
        f.elementTypeName = FieldTraits<E>::Expect();
        DescribeShape<E>(f);
    } else if constexpr (NamedEnum<V>) {
        for (const EnumValue& e : EnumNames<V>::Values()) f.choices.emplace_back(e.name);
    } else if constexpr (Describable<V> && !std::is_base_of_v<Component, V>) {
        f.structType = &StructOf<V>();
    }
}

template <class Tuple, size_t... I>
std::vector<std::string> ArgTypes(std::index_sequence<I...>) {
    return {std::string(FieldTraits<std::tuple_element_t<I, Tuple>>::Expect())...};
}
}  // namespace detail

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
    requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, F C::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldTraits<F>::Expect();
        f.read = [member](void* obj, const Json& v, ReadContext& ctx) {
            return FieldTraits<F>::Read(detail::As<T>(obj)->*member, v, ctx);
        };
        f.write = [member](const void* obj) { return FieldTraits<F>::Write(detail::As<T>(obj)->*member); };
        f.copy = [member](void* dst, const void* src, const RefRemap& remap) {
            FieldTraits<F>::Copy(detail::As<T>(dst)->*member, detail::As<T>(src)->*member, remap);
        };
        if constexpr (IsList<F>::value) {
            f.count = [member](const void* obj) { return (detail::As<T>(obj)->*member).size(); };
            f.element = [member](const void* obj, size_t i) {
                using E = typename F::value_type;
                return FieldTraits<E>::Write((detail::As<T>(obj)->*member)[i]);
            };
        }
        detail::DescribeShape<F>(f);
        info_.fields.push_back(std::move(f));
        last_ = Last::Field;
        return *this;
    }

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
    requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, F C::*member, ValueRange range) {
        Field(std::move(name), member);
        FieldInfo& f = info_.fields.back();
        f.range = range;
        f.read = [member, range](void* obj, const Json& v, ReadContext& ctx) {
            F value{};
            if (ReadStatus s = FieldTraits<F>::Read(value, v, ctx)) return s;
            if (ReadStatus s = RangeCheck<F>::Check(value, range)) return s;
            detail::As<T>(obj)->*member = std::move(value);
            return ReadStatus{};
        };
        return *this;
    }

    // A named property: computed by a getter (and a setter, optional). Watchable, not copied.
    template <class G, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Property(std::string name, G (C::*getter)() const,
                                                           void (C::*setter)(G) = nullptr) {
        return Property(std::move(name), getter, setter, std::optional<ValueRange>{});
    }
    // A property whose setter takes only values in range.
    template <class G, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Property(std::string name, G (C::*getter)() const,
                                                           void (C::*setter)(G), ValueRange range) {
        return Property(std::move(name), getter, setter, std::optional<ValueRange>(range));
    }

    // A callable operation for scene-wired events and the harness's call steps.
    template <class M>
    TypeBuilder& Method(std::string name, M method) {
        return Method(std::move(name), method, std::vector<std::optional<ValueRange>>{});
    }
    // An operation whose arguments accept only values in range, one range per argument
    // (AnyValue() for an argument left free); a call outside them is refused with a message.
    template <class M, class... R>
    requires(sizeof...(R) > 0 && (std::is_same_v<R, ValueRange> &&
                                  ...)) TypeBuilder& Method(std::string name, M method, R... ranges) {
        static_assert(sizeof...(R) == detail::MemberTraits<M, T>::arity, "one range per argument");
        return Method(std::move(name), method, std::vector<std::optional<ValueRange>>{ranges...});
    }

  private:
    template <class G, class C>
    TypeBuilder& Property(std::string name, G (C::*getter)() const, void (C::*setter)(G),
                          std::optional<ValueRange> range) {
        using V = std::decay_t<G>;
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldTraits<V>::Expect();
        f.property = true;
        f.readOnly = setter == nullptr;
        f.range = range;
        f.write = [getter](const void* obj) {
            return FieldTraits<V>::Write((detail::As<T>(obj)->*getter)());
        };
        if (setter) {
            f.check = [range](const Json& v, ReadContext& ctx) {
                (void)range;  // clang counts a capture read only under if constexpr as unused
                V value{};
                ReadStatus s = FieldTraits<V>::Read(value, v, ctx);
                if constexpr (detail::RangeCheckable<V>)
                    if (!s && range) s = RangeCheck<V>::Check(value, *range);
                return s;
            };
            f.read = [setter, range](void* obj, const Json& v, ReadContext& ctx) {
                (void)range;
                V value{};
                ReadStatus s = FieldTraits<V>::Read(value, v, ctx);
                if constexpr (detail::RangeCheckable<V>)
                    if (!s && range) s = RangeCheck<V>::Check(value, *range);
                if (!s) (detail::As<T>(obj)->*setter)(value);
                return s;
            };
        }
        detail::DescribeShape<V>(f);
        info_.fields.push_back(std::move(f));
        last_ = Last::Field;
        return *this;
    }

    template <class M>
    TypeBuilder& Method(std::string name, M method, std::vector<std::optional<ValueRange>> ranges) {
        using Traits = detail::MemberTraits<M, T>;
        static_assert(Traits::arity <= 2, "callable operations take at most two arguments");
        MethodInfo m;
        m.name = std::move(name);
        m.arity = Traits::arity;
        for (auto& r : ranges)
            if (r && !std::isfinite(r->min) && !std::isfinite(r->max)) r.reset();  // AnyValue()
        m.check = [ranges](const Json& args) -> ReadStatus {
            typename Traits::Args tuple;
            if (!args.is_array() || args.size() != Traits::arity)
                return FieldError{"", "expected " + std::to_string(Traits::arity) + " argument(s)"};
            return detail::ReadArgs(tuple, args, ranges, std::make_index_sequence<Traits::arity>{});
        };
        m.call = [method, ranges](Component& self, const Json& args) -> ReadStatus {
            typename Traits::Args tuple;
            if (!args.is_array() || args.size() != Traits::arity)
                return FieldError{"", "expected " + std::to_string(Traits::arity) + " argument(s)"};
            if (ReadStatus s =
                    detail::ReadArgs(tuple, args, ranges, std::make_index_sequence<Traits::arity>{}))
                return s;
            std::apply([&](auto&&... a) { (static_cast<T&>(self).*method)(a...); }, tuple);
            return std::nullopt;
        };
        m.argTypes = detail::ArgTypes<typename Traits::Args>(std::make_index_sequence<Traits::arity>{});
        m.argRanges = std::move(ranges);
        m.argRanges.resize(static_cast<size_t>(Traits::arity));
        info_.methods.push_back(std::move(m));
        last_ = Last::Method;
        return *this;
    }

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

// Structs with a Describe read as JSON objects of their fields.
template <class T>
requires(Describable<T> && !std::is_base_of_v<Component, T>) struct FieldTraits<T> {
    static const char* Expect() { return "an object"; }
    static ReadStatus Read(T& out, const Json& v, ReadContext& ctx) {
        return ReadStructFields(StructOf<T>(), &out, v, ctx);
    }
    static Json Write(const T& v) { return WriteStructFields(StructOf<T>(), &v); }
    static void Copy(T& dst, const T& src, const RefRemap& remap) {
        CopyStructFields(StructOf<T>(), &dst, &src, remap);
    }
};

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

// A component reference: the first component of that type on the referenced object.
template <class T>
struct FieldTraits<Ref<T>> {
    static const char* Expect() { return "a component reference {\"ref\": id}"; }
    static ReadStatus Read(Ref<T>& out, const Json& v, ReadContext& ctx) {
        Component* c = nullptr;
        ReadStatus s = ReadComponentRef(c, v, ctx, TypeOf<T>());
        if (!s) out = Ref<T>(static_cast<T*>(c));
        return s;
    }
    static Json Write(const Ref<T>& v) { return WriteComponentRef(v.Get()); }
    static void Copy(Ref<T>& dst, const Ref<T>& src, const RefRemap& remap) {
        dst = Ref<T>(static_cast<T*>(remap.Map(static_cast<Component*>(src.Get()))));
    }
};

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
