// Timed sequences: resumable routines on C++20 coroutines.
//
// A component starts one by name; the part before the first wait runs at once, inside the
// start call. Waits: `co_await wait(s)` (scaled game time; stands still at time scale 0),
// `co_await wait_real(s)` (real time), `co_await next_frame()`, `co_await until(pred)`
// (checked once per frame). A sequence may `co_await` another sequence, which then runs
// inside it. Sequences belong to their component: they end when it is destroyed or its node
// is deactivated, or when stopped by name.
//
//   eng::Sequence Reload() {
//       play("reload");
//       co_await eng::wait(reloadTime);   // resumes after reloadTime scaled seconds
//       bulletsLeft = bulletsPerClip;
//   }
//   start_sequence("Reload", Reload());
//
// Not thread-safe; main thread only. A sequence must not outlive the objects it captures:
// capture `this` of its own component only (it ends with the component).
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace eng {

enum class WakeKind { Now, Time, RealTime, NextFrame, Until };

// Shared by every frame of one running sequence chain; the scheduler reads it.
struct SequenceState {
    WakeKind kind = WakeKind::Now;
    double wake_at = 0; // for Time / RealTime
    uint64_t frame = 0; // frame of suspension, for NextFrame and time waits
    std::function<bool()> predicate;
    std::coroutine_handle<> leaf; // innermost frame to resume
    bool done = false;
    // Filled in by the scheduler so awaitables can read "now".
    const double* scaled_now = nullptr;
    const double* real_now = nullptr;
    const uint64_t* frame_now = nullptr;
};

class [[nodiscard]] Sequence {
public:
    struct promise_type {
        SequenceState* state = nullptr;
        std::coroutine_handle<> parent;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                promise_type& p = h.promise();
                if (p.parent) {
                    p.state->leaf = p.parent;
                    return p.parent;
                }
                if (p.state) p.state->done = true;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Sequence() = default;
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Sequence() { reset(); }

    explicit operator bool() const { return static_cast<bool>(h_); }
    std::coroutine_handle<promise_type> handle() const { return h_; }

    // Awaiting a sequence runs it inside the awaiting one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    template <class P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) {
        promise_type& p = h_.promise();
        p.state = parent.promise().state;
        p.parent = parent;
        p.state->leaf = h_;
        p.state->kind = WakeKind::Now;
        return h_;
    }
    void await_resume() const noexcept {}

private:
    explicit Sequence(std::coroutine_handle<promise_type> h) : h_(h) {}
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    std::coroutine_handle<promise_type> h_;
};

namespace detail {
struct WaitAwaiter {
    WakeKind kind;
    double seconds = 0;
    std::function<bool()> predicate;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) {
        SequenceState& s = *h.promise().state;
        s.kind = kind;
        s.frame = *s.frame_now;
        if (kind == WakeKind::Time) s.wake_at = *s.scaled_now + seconds;
        if (kind == WakeKind::RealTime) s.wake_at = *s.real_now + seconds;
        if (kind == WakeKind::Until) s.predicate = std::move(predicate);
        s.leaf = h;
    }
    void await_resume() const noexcept {}
};
} // namespace detail

// Waits `seconds` of scaled game time (at least until the next frame).
inline detail::WaitAwaiter wait(double seconds) {
    return {WakeKind::Time, seconds, {}};
}
// Waits `seconds` of real time, whatever the time scale (at least until the next frame).
inline detail::WaitAwaiter wait_real(double seconds) {
    return {WakeKind::RealTime, seconds, {}};
}
inline detail::WaitAwaiter next_frame() {
    return {WakeKind::NextFrame, 0, {}};
}
// Resumes in the first frame in which `predicate` returns true (checked once per frame).
inline detail::WaitAwaiter until(std::function<bool()> predicate) {
    return {WakeKind::Until, 0, std::move(predicate)};
}

} // namespace eng
