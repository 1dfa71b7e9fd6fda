// A bounded lock-free queue for exactly one producer thread and one consumer thread.
//
// The main thread talks to the mixing thread through two of these: commands one way, events
// the other. Neither side ever waits: `push` answers false when the queue is full and `pop`
// answers false when it is empty. Elements must be trivially copyable so a slot can be
// overwritten without running anything on the audio thread.
//
//   SpscQueue<Cmd> q(1024);      // capacity rounded up to a power of two
//   q.push(cmd);                 // producer
//   Cmd c; while (q.pop(c)) ...  // consumer
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace eng {

template <class T> class SpscQueue {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit SpscQueue(size_t capacity) {
        size_t n = 2;
        while (n < capacity)
            n *= 2;
        mask_ = n - 1;
        slots_ = std::make_unique<T[]>(n);
    }
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    size_t capacity() const { return mask_ + 1; }

    // Producer side.
    bool push(const T& value) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_cache_ > mask_) {
            head_cache_ = head_.load(std::memory_order_acquire);
            if (tail - head_cache_ > mask_) return false;
        }
        slots_[tail & mask_] = value;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer side.
    bool pop(T& out) {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_cache_) {
            tail_cache_ = tail_.load(std::memory_order_acquire);
            if (head == tail_cache_) return false;
        }
        out = slots_[head & mask_];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    // Approximate when read from the other thread.
    size_t size() const {
        return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire);
    }

private:
    std::unique_ptr<T[]> slots_;
    size_t mask_ = 0;
    alignas(64) std::atomic<size_t> head_{0}; // next slot to read (consumer owns)
    size_t tail_cache_ = 0;                   // consumer's last view of tail_
    alignas(64) std::atomic<size_t> tail_{0}; // next slot to write (producer owns)
    size_t head_cache_ = 0;                   // producer's last view of head_
};

} // namespace eng
