// Handles: generation-checked references to engine objects.
//
// Every node and component is an `Object` with an id taken from a process-wide slot table.
// A `Handle<T>` stores (slot, generation); once its target is destroyed the slot's generation
// moves on and the handle reads as null. Keeping handles instead of raw pointers means an
// optional reference is tested with `if (h)` and a destroyed target is never a dangling pointer.
//
// Not thread-safe: objects are created, destroyed and resolved on the main thread only.
//
//   Handle<Node> target = some_node;      // from a pointer
//   if (Node* n = target.get()) { ... }   // null once the node is gone
#pragma once

#include <cstdint>
#include <type_traits>

namespace eng {

class Object;

struct ObjectId {
    uint32_t slot = 0; // 0 is never used, so a default id is null
    uint32_t generation = 0;
    friend bool operator==(ObjectId, ObjectId) = default;
    explicit operator bool() const { return slot != 0; }
};

namespace detail {
ObjectId register_object(Object* object);
void unregister_object(ObjectId id);
Object* resolve_object(ObjectId id);
} // namespace detail

// Base of everything a handle can point at. Not copyable: identity matters.
class Object {
public:
    Object() : id_(detail::register_object(this)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { detail::unregister_object(id_); }

    ObjectId id() const { return id_; }

private:
    ObjectId id_;
};

template <class T> class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) : id_(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& other) : Handle(other.get()) {}

    // The target, or null once it was destroyed.
    T* get() const {
        Object* o = detail::resolve_object(id_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

private:
    ObjectId id_;
};

} // namespace eng
