/*
 * Turns members, getter and setter pairs and methods into named entries whose stored functions
 * work on untyped objects. TypeBuilder captures the member pointer in lambdas and appends the
 * entry to info_, while FieldTraits does the conversion for each value type, going down through
 * lists, structs and component references. Errors come back as a ReadStatus: empty means success,
 * and lists and argument readers put their index in front of the error's path on the way out.
 * Ranges are tested after a value has been read and before it reaches the object.
 */
#pragma once
// What a type's Describe needs: TypeBuilder's member templates and the field traits that read
// and write values inside JSON. Include it in the source that defines a Describe (or reads
// fields itself); headers include reflect.h, which only declares JSON.
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/reflect.h"

namespace eng {

// Enumerations read and write their value names.
template <NamedEnum E>
struct FieldTraits<E> : PlainTraits<E> {
    static const char* Expect() {
        // Built once and kept static, so the returned pointer stays valid after the call.
        static const std::string text = [] {
            std::string t = "one of";
            // "one of" is 6 characters long, so only the first name gets a plain space: names A
            // and B give "one of A, B".
            for (const EnumValue& e : EnumNames<E>::Values())
                t += std::string(t.size() > 6 ? ", " : " ") + e.name;
            return t;
        }();
        return text.c_str();
    }
    static ReadStatus Read(E& out, const Json& v, ReadContext&) {
        int raw = 0;
        ReadStatus s = ReadEnum(raw, v, EnumNames<E>::Values());
        // An empty status is success; on a refused name out keeps its old value.
        if (!s) out = static_cast<E>(raw);
        return s;
    }
    static Json Write(E v) { return WriteEnum(static_cast<int>(v), EnumNames<E>::Values()); }
};

// Lists read item by item; a refused item's index leads the error's path.
template <class T>
struct FieldTraits<std::vector<T>> {
    static const char* Expect() { return "a list"; }
    static ReadStatus Read(std::vector<T>& out, const Json& v, ReadContext& ctx) {
        if (!v.is_array()) return Mismatch(Expect(), v);
        // Items go into a separate list, so a refused item leaves out as it was, not half
        // replaced.
        std::vector<T> items(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            if (ReadStatus s = FieldTraits<T>::Read(items[i], v[i], ctx)) {
                // The path grows from the inside out: an error at "/x" in item 2 becomes "/2/x".
                s->path = "/" + std::to_string(i) + s->path;
                return s;
            }
        }
        out = std::move(items);
        return std::nullopt;
    }
    static Json Write(const std::vector<T>& v) {
        Json out = Json::array();
        for (const T& item : v) out.push_back(FieldTraits<T>::Write(item));
        return out;
    }
    static void Copy(std::vector<T>& dst, const std::vector<T>& src, const RefRemap& remap) {
        // The target takes the source's length, then each item is copied through its own traits so
        // that references nested in items are remapped too.
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) FieldTraits<T>::Copy(dst[i], src[i], remap);
    }
};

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

// A component reference: the first component of that type on the referenced object.
template <class T>
struct FieldTraits<Ref<T>> {
    static const char* Expect() { return "a component reference {\"ref\": id}"; }
    static ReadStatus Read(Ref<T>& out, const Json& v, ReadContext& ctx) {
        Component* c = nullptr;
        ReadStatus s = ReadComponentRef(c, v, ctx, TypeOf<T>());
        // The cast is unchecked and relies on ReadComponentRef having matched c to TypeOf<T>(). A
        // null c gives an empty reference.
        if (!s) out = Ref<T>(static_cast<T*>(c));
        return s;
    }
    static Json Write(const Ref<T>& v) { return WriteComponentRef(v.Get()); }
    static void Copy(Ref<T>& dst, const Ref<T>& src, const RefRemap& remap) {
        // Goes through Component* because the remap knows no concrete types; what Map returns must
        // again be a T or null.
        dst = Ref<T>(static_cast<T*>(remap.Map(static_cast<Component*>(src.Get()))));
    }
};

namespace detail {
template <class T, class Self>
struct MemberTraits;
// Decaying the parameter types lets the tuple own its values: a const std::string& parameter is
// stored as a std::string.
template <class C, class R, class... A, class Self>
struct MemberTraits<R (C::*)(A...), Self> {
    static constexpr int arity = sizeof...(A);
    using Args = std::tuple<std::decay_t<A>...>;
};
template <class C, class R, class... A, class Self>
struct MemberTraits<R (C::*)(A...) const, Self> : MemberTraits<R (C::*)(A...), Self> {};

// Field operations carry objects as void*: a component's is its Component* address (so that
// a base type's fields work on derived objects), a struct's its own address.
template <class T>
T* As(void* obj) {
    // The void* must have been made from a Component*. Casting it straight to T* would skip the
    // address adjustment needed when Component is not at the start of T.
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(static_cast<Component*>(obj));
    else
        return static_cast<T*>(obj);
}
template <class T>
const T* As(const void* obj) {
    // The const is dropped only to share the cast above; the result is const again.
    return As<T>(const_cast<void*>(obj));
}

// True for types with a RangeCheck. For others the range test is left out at compile time, so a
// generic caller still builds.
template <class V>
concept RangeCheckable = requires(const V& v, const ValueRange& r) {
    RangeCheck<V>::Check(v, r);
};

// Reads the arguments into tuple, each checked against its range when one is declared.
template <class Tuple, size_t... I>
ReadStatus ReadArgs([[maybe_unused]] Tuple& tuple, [[maybe_unused]] const Json& args,
                    [[maybe_unused]] const std::vector<std::optional<ValueRange>>& ranges,
                    std::index_sequence<I...>) {
    // Holds the first error. The fold below visits arguments left to right, and once this is set
    // the remaining ones return at once, so a refused second argument reports a path starting
    // "/1".
    ReadStatus status;
    [[maybe_unused]] NullReadContext ctx;
    [[maybe_unused]] auto one = [&](auto& slot, size_t index) {
        using V = std::decay_t<decltype(slot)>;
        if (status) return;
        // args is indexed without a size test here; callers must have compared its length with the
        // arity first.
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
    // Recursing into the element type gives a list of enumerations its choices and a list of
    // structs its structType, just as a single value would get.
    if constexpr (IsList<V>::value) {
        using E = typename V::value_type;
        f.elementTypeName = FieldTraits<E>::Expect();
        DescribeShape<E>(f);
    } else if constexpr (NamedEnum<V>) {
        // The names are copied in the order of Values().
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
template <class F, class C>
requires std::is_base_of_v<C, T> TypeBuilder<T>
&TypeBuilder<T>::Field(std::string name, F C::*member) {
    // The lambdas capture only the member pointer and receive the object on each call, so one
    // entry serves every instance of T. The member may belong to a base C; it is still reached
    // through T.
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
    // count and element let a list be examined item by item without writing it all to JSON. The
    // index is not checked, so it must be below count.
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

template <class T>
template <class F, class C>
requires std::is_base_of_v<C, T> TypeBuilder<T>
&TypeBuilder<T>::Field(std::string name, F C::*member, ValueRange range) {
    // Registers the field in the plain way first, then replaces only its read; write, copy and
    // shape stay the same.
    Field(std::move(name), member);
    FieldInfo& f = info_.fields.back();
    f.range = range;
    f.read = [member, range](void* obj, const Json& v, ReadContext& ctx) {
        // Read into a temporary, because the plain read would already have stored the value by the
        // time the range refused it.
        F value{};
        if (ReadStatus s = FieldTraits<F>::Read(value, v, ctx)) return s;
        if (ReadStatus s = RangeCheck<F>::Check(value, range)) return s;
        detail::As<T>(obj)->*member = std::move(value);
        return ReadStatus{};
    };
    return *this;
}

template <class T>
template <class G, class C>
requires std::is_base_of_v<C, T> TypeBuilder<T>
&TypeBuilder<T>::Property(std::string name, G (C::*getter)() const, void (C::*setter)(G)) {
    return Property(std::move(name), getter, setter, std::optional<ValueRange>{});
}

template <class T>
template <class G, class C>
requires std::is_base_of_v<C, T> TypeBuilder<T>
&TypeBuilder<T>::Property(std::string name, G (C::*getter)() const, void (C::*setter)(G), ValueRange range) {
    // The optional wrapper selects the general overload further down; a bare ValueRange would
    // match this one again and call itself without end.
    return Property(std::move(name), getter, setter, std::optional<ValueRange>(range));
}

template <class T>
template <class M>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string name, M method) {
    // An empty list means no argument is range checked, since ReadArgs tests the index against the
    // list's size.
    return Method(std::move(name), method, std::vector<std::optional<ValueRange>>{});
}

template <class T>
template <class M, class... R>
requires(sizeof...(R) > 0 && (std::is_same_v<R, ValueRange> && ...)) TypeBuilder<T>
&TypeBuilder<T>::Method(std::string name, M method, R... ranges) {
    static_assert(sizeof...(R) == detail::MemberTraits<M, T>::arity, "one range per argument");
    // The vector is not a ValueRange, so the constraint rules this template out and the call goes
    // to the general overload.
    return Method(std::move(name), method, std::vector<std::optional<ValueRange>>{ranges...});
}

template <class T>
template <class G, class C>
TypeBuilder<T>& TypeBuilder<T>::Property(std::string name, G (C::*getter)() const, void (C::*setter)(G),
                                         std::optional<ValueRange> range) {
    using V = std::decay_t<G>;
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = FieldTraits<V>::Expect();
    f.property = true;
    // A null setter makes the property read-only, and then neither check nor read is assigned
    // below.
    f.readOnly = setter == nullptr;
    f.range = range;
    f.write = [getter](const void* obj) { return FieldTraits<V>::Write((detail::As<T>(obj)->*getter)()); };
    if (setter) {
        // Runs the same conversion and range test as read but on a scratch value, so JSON can be
        // tried without an object and without running the setter.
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
            // The setter may have side effects, so it runs only once the value has passed both
            // tests.
            if (!s) (detail::As<T>(obj)->*setter)(value);
            return s;
        };
    }
    detail::DescribeShape<V>(f);
    info_.fields.push_back(std::move(f));
    last_ = Last::Field;
    return *this;
}

template <class T>
template <class M>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string name, M method,
                                       std::vector<std::optional<ValueRange>> ranges) {
    using Traits = detail::MemberTraits<M, T>;
    static_assert(Traits::arity <= 2, "callable operations take at most two arguments");
    MethodInfo m;
    m.name = std::move(name);
    m.arity = Traits::arity;
    // A range with no finite end is dropped, leaving that argument unchecked; one finite end is
    // enough to keep it. This must come before the lambdas below copy ranges.
    for (auto& r : ranges)
        if (r && !std::isfinite(r->min) && !std::isfinite(r->max)) r.reset();  // AnyValue()
    m.check = [ranges](const Json& args) -> ReadStatus {
        typename Traits::Args tuple;
        // Guards the indexing in ReadArgs. A method without arguments still needs an empty array,
        // not null.
        if (!args.is_array() || args.size() != Traits::arity)
            return FieldError{"", "expected " + std::to_string(Traits::arity) + " argument(s)"};
        return detail::ReadArgs(tuple, args, ranges, std::make_index_sequence<Traits::arity>{});
    };
    // Parses the arguments afresh and calls the method only when all are accepted, so it never
    // runs with half of them. The caller must pass a component that is a T, as the cast is
    // unchecked.
    m.call = [method, ranges](Component& self, const Json& args) -> ReadStatus {
        typename Traits::Args tuple;
        if (!args.is_array() || args.size() != Traits::arity)
            return FieldError{"", "expected " + std::to_string(Traits::arity) + " argument(s)"};
        if (ReadStatus s = detail::ReadArgs(tuple, args, ranges, std::make_index_sequence<Traits::arity>{}))
            return s;
        // The method's return value, if it has one, is discarded.
        std::apply([&](auto&&... a) { (static_cast<T&>(self).*method)(a...); }, tuple);
        return std::nullopt;
    };
    m.argTypes = detail::ArgTypes<typename Traits::Args>(std::make_index_sequence<Traits::arity>{});
    // Moving is fine only here, after both lambdas have taken their copies.
    m.argRanges = std::move(ranges);
    // Pads with empty entries so argRanges lines up with argTypes: two arguments and no declared
    // ranges give two empty entries.
    m.argRanges.resize(static_cast<size_t>(Traits::arity));
    info_.methods.push_back(std::move(m));
    last_ = Last::Method;
    return *this;
}

}  // namespace eng
