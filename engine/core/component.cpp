#include "engine/core/component.h"

#include "engine/core/engine.h"

namespace eng {

Component::~Component() = default;


namespace {

// Size classes of 16 bytes up to 1 KiB, carved from 64 KiB chunks that live for the process.
// Main thread only, like everything that creates components. Under the sanitizers every
// component gets its own allocation so use-after-free is still caught.
class ComponentPool {
public:
    static constexpr std::size_t kStep = 16, kMax = 1024, kChunk = 64 * 1024;
    void* allocate(std::size_t size) {
        if (kSanitized || size > kMax) return ::operator new(size);
        const std::size_t cls = (size + kStep - 1) / kStep;
        FreeNode*& head = free_[cls];
        if (!head) refill(cls);
        FreeNode* n = head;
        head = n->next;
        return n;
    }
    void release(void* p, std::size_t size) {
        if (kSanitized || size > kMax) return ::operator delete(p);
        const std::size_t cls = (size + kStep - 1) / kStep;
        auto* n = static_cast<FreeNode*>(p);
        n->next = free_[cls];
        free_[cls] = n;
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kSanitized = true;
#else
    static constexpr bool kSanitized = false;
#endif
    struct FreeNode {
        FreeNode* next;
    };
    void refill(std::size_t cls) {
        const std::size_t block = cls * kStep;
        char* chunk = static_cast<char*>(::operator new(kChunk));
        // Hand blocks out in address order.
        for (std::size_t off = (kChunk / block - 1) * block;; off -= block) {
            auto* n = reinterpret_cast<FreeNode*>(chunk + off);
            n->next = free_[cls];
            free_[cls] = n;
            if (off == 0) break;
        }
    }
    FreeNode* free_[kMax / kStep + 1] = {};
};

ComponentPool& pool() {
    static ComponentPool* p = new ComponentPool(); // never destroyed: components may outlive statics
    return *p;
}

} // namespace

void* Component::operator new(std::size_t size) { return pool().allocate(size); }
void Component::operator delete(void* p, std::size_t size) noexcept { pool().release(p, size); }

bool Component::is_active_and_enabled() const {
    return enabled_ && !destroyed_ && node_ && node_->active_in_hierarchy();
}

void Component::set_enabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (node_) engine().component_enabled_changed(*this);
}

void Component::start_sequence(std::string name, Sequence seq) {
    engine().start_sequence(*this, std::move(name), std::move(seq));
}
void Component::stop_sequence(std::string_view name) { engine().stop_sequences(*this, name, false); }
void Component::stop_all_sequences() { engine().stop_sequences(*this, {}, true); }
bool Component::is_running(std::string_view name) const {
    return engine().sequence_running(*this, name);
}

void Component::call_later(std::string name, double seconds, std::function<void()> fn, bool real_time) {
    engine().add_delayed(*this, std::move(name), seconds, std::move(fn), real_time);
}
void Component::cancel_delayed() { engine().cancel_delayed(*this, {}, true); }
void Component::cancel_delayed(std::string_view name) { engine().cancel_delayed(*this, name, false); }
bool Component::is_delayed(std::string_view name) const { return engine().has_delayed(*this, name); }

void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log_error("timed sequence ended by an exception: ", e.what());
    } catch (...) {
        log_error("timed sequence ended by an unknown exception");
    }
}

} // namespace eng
