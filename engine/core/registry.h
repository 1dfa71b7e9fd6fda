// Component type registry: names, factories, typed fields and operations.
//
// Scene content creates components by type name and sets their fields by name; buttons call
// operations by name; `Node::send_message` calls an operation on every component that has
// it; instantiating a live node copies registered fields. Each module registers its types in
// a `register_<module>_types(TypeRegistry&)` function:
//
//   reg.add<WeaponBehavior>("WeaponBehavior")
//       .field("bulletsPerClip", &WeaponBehavior::bulletsPerClip)
//       .field("muzzleFlash", &WeaponBehavior::muzzleFlash)     // Handle<Node>: a path in content
//       .op("Fire", &WeaponBehavior::Fire);
//
// What it does not do: parse anything. The content loader reads JSON into the fields through
// the type-erased accessors here.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/math.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

class Component;
class Node;

// A reference to a prefab by name (instantiated through Engine::instantiate).
struct PrefabRef {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    friend bool operator==(const PrefabRef&, const PrefabRef&) = default;
};

enum class FieldType {
    Int,
    Float,
    Bool,
    String,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Color,
    Enum,
    NodeRef,
    ComponentRef,
    Prefab,
    List
};

struct TypeInfo;

struct FieldInfo {
    std::string name;
    FieldType type = FieldType::Int;
    FieldType element = FieldType::Int;  // for List
    std::vector<std::string> enum_names; // for Enum (value = index)
    std::string ref_type;                // component type name for ComponentRef
    std::string group;                   // editor grouping label ("separator"); may be empty
    // For Int fields (and lists of them): the values content may set. A count that sizes
    // memory or work (cells, instances, particles) gets a documented maximum through
    // `TypeBuilder::range`, so content asking for more is refused with the field named.
    int min = std::numeric_limits<int>::min();
    int max = std::numeric_limits<int>::max();
    // For List fields: the elements content may give.
    size_t max_count = 65536;
    // Address of the field inside a component.
    std::function<void*(Component*)> address;
    // For ComponentRef (or a list of them): finds the referenced component on a node.
    std::function<Object*(Node*)> find_component;
    // For references: store an object into a handle at `field` (null clears).
    std::function<void(void* field, Object*)> set_ref;
    std::function<Object*(const void* field)> get_ref;
    // For lists: size, resize and element address.
    std::function<size_t(const void* list)> list_size;
    std::function<void(void* list, size_t n)> list_resize;
    std::function<void*(void* list, size_t i)> list_at;
    // Copies the field's value between two components of the same type.
    std::function<void(const Component* from, Component* to)> copy;
};

using OpArg = std::variant<std::monostate, int, float, std::string, Node*>;
enum class OpArgKind { None, Bool, Int, Float, String, Object };

struct OpInfo {
    std::string name;
    OpArgKind arg = OpArgKind::None;
    std::function<void(Component*, const OpArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index cpp_type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
};

namespace detail {
template <class T> struct FieldTraits;
template <> struct FieldTraits<int> { static constexpr FieldType type = FieldType::Int; };
template <> struct FieldTraits<float> { static constexpr FieldType type = FieldType::Float; };
template <> struct FieldTraits<bool> { static constexpr FieldType type = FieldType::Bool; };
template <> struct FieldTraits<std::string> {
    static constexpr FieldType type = FieldType::String;
};
template <> struct FieldTraits<Vec2> { static constexpr FieldType type = FieldType::Vec2; };
template <> struct FieldTraits<Vec3> { static constexpr FieldType type = FieldType::Vec3; };
template <> struct FieldTraits<Vec4> { static constexpr FieldType type = FieldType::Vec4; };
template <> struct FieldTraits<Quat> { static constexpr FieldType type = FieldType::Quat; };
template <> struct FieldTraits<Color> { static constexpr FieldType type = FieldType::Color; };
template <> struct FieldTraits<PrefabRef> { static constexpr FieldType type = FieldType::Prefab; };
template <class C> struct FieldTraits<Handle<C>> {
    static constexpr FieldType type =
        std::is_same_v<C, Node> ? FieldType::NodeRef : FieldType::ComponentRef;
};
template <class X> struct FieldTraits<std::vector<X>> {
    static constexpr FieldType type = FieldType::List;
};
template <class T> struct IsHandle : std::false_type {};
template <class C> struct IsHandle<Handle<C>> : std::true_type { using target = C; };
template <class T> struct IsVector : std::false_type {};
template <class X> struct IsVector<std::vector<X>> : std::true_type { using element = X; };

// Defined in node.h: the first component of `node` that is a C (base classes match too).
template <class C> Object* find_component_as(Node* node);

template <class V> void fill_ref_accessors(FieldInfo& f) {
    if constexpr (IsHandle<V>::value) {
        using C = typename IsHandle<V>::target;
        f.set_ref = [](void* field, Object* o) {
            *static_cast<V*>(field) = o ? static_cast<C*>(o) : nullptr;
        };
        f.get_ref = [](const void* field) -> Object* {
            return static_cast<const V*>(field)->get();
        };
        if constexpr (!std::is_same_v<C, Node>)
            f.find_component = [](Node* n) { return find_component_as<C>(n); };
    }
}

// How an operation's parameter of type A reads the caller's argument; an argument of another
// kind reads as 0, false, "" or null.
template <class A> struct OpParam;
template <> struct OpParam<bool> {
    static constexpr OpArgKind kind = OpArgKind::Bool;
    // A number counts as true when it is not zero (a hold button passes 1 and 0).
    static bool get(const OpArg& a) {
        if (std::holds_alternative<int>(a)) return std::get<int>(a) != 0;
        if (std::holds_alternative<float>(a)) return std::get<float>(a) != 0.0f;
        return false;
    }
};
template <> struct OpParam<int> {
    static constexpr OpArgKind kind = OpArgKind::Int;
    static int get(const OpArg& a) { return std::holds_alternative<int>(a) ? std::get<int>(a) : 0; }
};
template <> struct OpParam<float> {
    static constexpr OpArgKind kind = OpArgKind::Float;
    static float get(const OpArg& a) {
        if (std::holds_alternative<float>(a)) return std::get<float>(a);
        if (std::holds_alternative<int>(a)) return static_cast<float>(std::get<int>(a));
        return 0;
    }
};
template <> struct OpParam<std::string> {
    static constexpr OpArgKind kind = OpArgKind::String;
    static std::string get(const OpArg& a) {
        return std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string();
    }
};
// Views the caller's string, which outlives the call.
template <> struct OpParam<std::string_view> {
    static constexpr OpArgKind kind = OpArgKind::String;
    static std::string_view get(const OpArg& a) {
        return std::holds_alternative<std::string>(a) ? std::string_view(std::get<std::string>(a))
                                                      : std::string_view();
    }
};
// An object parameter: the caller passes a node (a button passes itself); a component
// parameter receives that node's component of the type.
template <class P> struct OpParam<P*> {
    static constexpr OpArgKind kind = OpArgKind::Object;
    static P* get(const OpArg& a) {
        Node* n = std::holds_alternative<Node*>(a) ? std::get<Node*>(a) : nullptr;
        if constexpr (std::is_same_v<P, Node>)
            return n;
        else
            return n ? static_cast<P*>(find_component_as<P>(n)) : nullptr;
    }
};

// The second parameter of a callable's call operator (the one after the component).
template <class M> struct SecondParam;
template <class F, class R, class C, class A> struct SecondParam<R (F::*)(C, A) const> {
    using type = std::remove_cvref_t<A>;
};
} // namespace detail

class TypeRegistry;

template <class T> class TypeBuilder {
public:
    TypeBuilder(TypeRegistry& reg, TypeInfo& info) : reg_(reg), info_(info) {}

    template <class V> TypeBuilder& field(std::string name, V T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.group = group_;
        f.address = [member](Component* c) -> void* { return &(static_cast<T*>(c)->*member); };
        f.copy = [member](const Component* from, Component* to) {
            static_cast<T*>(to)->*member = static_cast<const T*>(from)->*member;
        };
        if constexpr (std::is_enum_v<V>) {
            static_assert(sizeof(V) == sizeof(int), "enum fields need an int-sized enum");
            f.type = FieldType::Enum;
        } else {
            f.type = detail::FieldTraits<V>::type;
        }
        if constexpr (detail::IsVector<V>::value) {
            using X = typename detail::IsVector<V>::element;
            f.element = detail::FieldTraits<X>::type;
            f.list_size = [](const void* l) { return static_cast<const V*>(l)->size(); };
            f.list_resize = [](void* l, size_t n) { static_cast<V*>(l)->resize(n); };
            f.list_at = [](void* l, size_t i) -> void* { return &(*static_cast<V*>(l))[i]; };
            detail::fill_ref_accessors<X>(f);
            if constexpr (detail::IsHandle<X>::value)
                f.ref_type = ref_name<typename detail::IsHandle<X>::target>();
        } else {
            detail::fill_ref_accessors<V>(f);
            if constexpr (detail::IsHandle<V>::value)
                f.ref_type = ref_name<typename detail::IsHandle<V>::target>();
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // An enum field read from content by name: names[i] is the enumerator with value i.
    template <class V>
    TypeBuilder& field(std::string name, V T::*member, std::vector<std::string> names) {
        static_assert(std::is_enum_v<V>);
        field(std::move(name), member);
        info_.fields.back().enum_names = std::move(names);
        return *this;
    }

    // Limits the field registered last (an Int or a list of Int) to lo..hi.
    TypeBuilder& range(int lo, int hi) {
        info_.fields.back().min = lo;
        info_.fields.back().max = hi;
        return *this;
    }
    // Limits the list field registered last to `n` elements.
    TypeBuilder& max_count(size_t n) {
        info_.fields.back().max_count = n;
        return *this;
    }

    // Starts an editor group: fields registered after it carry `label` as their group.
    TypeBuilder& separator(std::string label) {
        group_ = std::move(label);
        return *this;
    }

    // An operation bound to a method with no parameter or one (bool, int, float, string or
    // string_view, a node or component pointer); what the method returns is dropped.
    //   .op("start_move", &PathFollower::start_move)
    template <class R> TypeBuilder& op(std::string name, R (T::*method)()) {
        return add_op(std::move(name), OpArgKind::None,
                      [method](T& c, const OpArg&) { (c.*method)(); });
    }
    template <class R, class A> TypeBuilder& op(std::string name, R (T::*method)(A)) {
        using P = detail::OpParam<std::remove_cvref_t<A>>;
        return add_op(std::move(name), P::kind,
                      [method](T& c, const OpArg& a) { (c.*method)(P::get(a)); });
    }
    // An operation written as a function of the component, where no single method fits (an
    // overloaded name, a fixed or default argument):
    //   .op("set_true", [](Animator& a, std::string_view p) { a.set_bool(p, true); })
    template <class F>
    requires std::is_class_v<F> && std::is_invocable_v<const F&, T&> TypeBuilder&
    op(std::string name, F fn) {
        return add_op(std::move(name), OpArgKind::None, [fn](T& c, const OpArg&) { fn(c); });
    }
    template <class F>
    requires std::is_class_v<F> &&
        (!std::is_invocable_v<const F&, T&>)TypeBuilder& op(std::string name, F fn) {
        using P = detail::OpParam<typename detail::SecondParam<decltype(&F::operator())>::type>;
        return add_op(std::move(name), P::kind, [fn](T& c, const OpArg& a) { fn(c, P::get(a)); });
    }

private:
    TypeBuilder& add_op(std::string name, OpArgKind kind,
                        std::function<void(T&, const OpArg&)> fn) {
        info_.ops.push_back(
            {std::move(name), kind,
             [fn = std::move(fn)](Component* c, const OpArg& a) { fn(*static_cast<T*>(c), a); }});
        return *this;
    }

    template <class C> std::string ref_name();
    TypeRegistry& reg_;
    TypeInfo& info_;
    std::string group_;
};

class TypeRegistry {
public:
    template <class T> TypeBuilder<T> add(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->cpp_type = typeid(T);
        info->create = [] { return std::unique_ptr<Component>(new T()); };
        TypeInfo& ref = *info;
        insert(std::move(info));
        return TypeBuilder<T>(*this, ref);
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    template <class T> const TypeInfo* find() const { return find(typeid(T)); }
    std::vector<const TypeInfo*> all() const;

private:
    void insert(std::unique_ptr<TypeInfo> info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> by_name_;
    std::unordered_map<std::type_index, TypeInfo*> by_type_;
};

template <class T> template <class C> std::string TypeBuilder<T>::ref_name() {
    if constexpr (std::is_same_v<C, Node>)
        return "";
    else if (const TypeInfo* t = reg_.find(typeid(C)))
        return t->name;
    else
        return typeid(C).name();
}

} // namespace eng
