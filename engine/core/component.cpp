#include "engine/core/component.h"

#include "engine/core/engine.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <vector>

namespace eng {

Component::~Component() = default;

namespace {

// Size classes of 16 bytes up to 1 KiB, carved from 64 KiB chunks that live for the process.
// A block is always the free one of lowest address in its class: components made after
// others were destroyed (a scene after the last) lie in memory in the order they were made,
// as the frame loop walks them. A plain free list would hand blocks back in the order they
// were freed, and after a few scenes the loop would jump about memory (100,000 components
// then took 16 times as long as 10,000). Main thread only, like everything that creates
// components. Under the sanitizers every component gets its own allocation so use-after-free
// is still caught.
class ComponentPool {
public:
    static constexpr std::size_t kStep = 16, kMax = 1024, kChunk = 64 * 1024;
    void* allocate(std::size_t size) {
        if (kSanitized || size > kMax) return ::operator new(size);
        SizeClass& sc = classes_[(size + kStep - 1) / kStep];
        while (sc.first_free < sc.chunks.size() && sc.chunks[sc.first_free]->free_blocks == 0)
            ++sc.first_free;
        if (sc.first_free == sc.chunks.size()) add_chunk(sc, (size + kStep - 1) / kStep * kStep);
        Chunk& c = *sc.chunks[sc.first_free];
        for (std::size_t w = 0;; ++w) {
            if (!c.free[w]) continue;
            const int bit = std::countr_zero(c.free[w]);
            c.free[w] &= c.free[w] - 1;
            --c.free_blocks;
            return reinterpret_cast<char*>(&c) + (w * 64 + std::size_t(bit)) * c.block;
        }
    }
    void release(void* p, std::size_t size) {
        if (kSanitized || size > kMax) return ::operator delete(p);
        SizeClass& sc = classes_[(size + kStep - 1) / kStep];
        auto* c = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(p) & ~(kChunk - 1));
        const std::size_t index =
            std::size_t(static_cast<char*>(p) - reinterpret_cast<char*>(c)) / c->block;
        c->free[index / 64] |= uint64_t(1) << (index % 64);
        ++c->free_blocks;
        const std::size_t at = std::size_t(std::lower_bound(sc.chunks.begin(), sc.chunks.end(), c) -
                                           sc.chunks.begin());
        sc.first_free = std::min(sc.first_free, at);
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kSanitized = true;
#else
    static constexpr bool kSanitized = false;
#endif
    // The chunk's first blocks hold this header; a block's chunk is its address rounded down.
    struct Chunk {
        std::size_t block = 0; // bytes
        std::size_t free_blocks = 0;
        uint64_t free[kChunk / kStep / 64] = {}; // bit set: block free
    };
    struct SizeClass {
        std::vector<Chunk*> chunks; // by address
        std::size_t first_free = 0; // every chunk before this one is full
    };
    static void add_chunk(SizeClass& sc, std::size_t block) {
        auto* c = new (::operator new(kChunk, std::align_val_t(kChunk))) Chunk;
        c->block = block;
        for (std::size_t i = (sizeof(Chunk) + block - 1) / block; i < kChunk / block; ++i) {
            c->free[i / 64] |= uint64_t(1) << (i % 64);
            ++c->free_blocks;
        }
        const auto at = std::lower_bound(sc.chunks.begin(), sc.chunks.end(), c) - sc.chunks.begin();
        sc.chunks.insert(sc.chunks.begin() + at, c);
        sc.first_free = std::size_t(at);
    }
    SizeClass classes_[kMax / kStep + 1];
};

ComponentPool& pool() {
    static ComponentPool* p =
        new ComponentPool(); // never destroyed: components may outlive statics
    return *p;
}

} // namespace

void* Component::operator new(std::size_t size) {
    return pool().allocate(size);
}
void Component::operator delete(void* p, std::size_t size) noexcept {
    pool().release(p, size);
}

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
void Component::stop_sequence(std::string_view name) {
    engine().stop_sequences(*this, name, false);
}
void Component::stop_all_sequences() {
    engine().stop_sequences(*this, {}, true);
}
bool Component::is_running(std::string_view name) const {
    return engine().sequence_running(*this, name);
}

void Component::call_later(std::string name, double seconds, std::function<void()> fn,
                           bool real_time) {
    engine().add_delayed(*this, std::move(name), seconds, std::move(fn), real_time);
}
void Component::cancel_delayed() {
    engine().cancel_delayed(*this, {}, true);
}
void Component::cancel_delayed(std::string_view name) {
    engine().cancel_delayed(*this, name, false);
}
bool Component::is_delayed(std::string_view name) const {
    return engine().has_delayed(*this, name);
}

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
