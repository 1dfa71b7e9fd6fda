/*
 * Checks how a component's coroutines start, wait, nest and stop, and how delayed calls fire by
 * name. The test component's sequences push words onto its log as they pass each stage, and the
 * fixture moves the engine on in frames of 0.1 s, so a test reads progress from the log after a
 * known number of frames. The part before the first wait runs inside the start call, and the
 * frames resume the rest.
 */
#include "engine/core/engine.h"

#include <gtest/gtest.h>

namespace {

using eng::Engine;
using eng::Sequence;

struct Reloader : eng::Component {
    std::vector<std::string> log;
    bool ready = false;

    Sequence Reload(double seconds) {
        log.push_back("begin");
        co_await eng::wait(seconds);
        log.push_back("end");
    }
    Sequence Inner() {
        log.push_back("inner-begin");
        co_await eng::next_frame();
        log.push_back("inner-end");
    }
    Sequence Outer() {
        log.push_back("outer-begin");
        // Inner is awaited without a name of its own, so it runs as part of whatever sequence
        // Outer was started as.
        co_await Inner();
        log.push_back("outer-end");
    }
    Sequence WaitReady() {
        // The predicate captures this, so each check reads the component's current flag and not a
        // copy taken at the start.
        co_await eng::until([this] { return ready; });
        log.push_back("ready");
    }
    Sequence RealWait() {
        co_await eng::wait_real(0.5);
        log.push_back("real");
    }
    Sequence StopsItself() {
        log.push_back("a");
        // The name must match the one given to start_sequence. The stop does not cut the body
        // short here: it runs on to the next co_await and is not resumed after it.
        stop_sequence("Self");
        co_await eng::next_frame();
        log.push_back("never");
    }
};

struct Sequences : ::testing::Test {
    Engine engine;
    // A plain pointer into the engine's scene, not to be used once its node is destroyed.
    Reloader* r = nullptr;
    void SetUp() override { r = engine.scene().create_node("R")->add_component<Reloader>(); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.frame(0.1);
    }
};

TEST_F(Sequences, PartBeforeFirstWaitRunsInsideStartCall) {
    r->start_sequence("Reload", r->Reload(0.35));
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(r->is_running("Reload"));
    // Three frames make 0.3 s, short of the 0.35 s wait; the fourth reaches 0.4 s and ends it.
    step(3);
    EXPECT_EQ(r->log.size(), 1u);
    step(1);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin", "end"}));
    EXPECT_FALSE(r->is_running("Reload"));
}

TEST_F(Sequences, ScaledWaitsStandStillAtTimeScaleZeroRealWaitsDoNot) {
    r->start_sequence("Reload", r->Reload(0.2));
    r->start_sequence("Real", r->RealWait());
    engine.set_time_scale(0);
    // Ten frames give 1.0 s of real time, past the 0.5 s real wait, but no scaled time, so the 0.2
    // s wait does not advance.
    step(10);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin", "real"}));
    engine.set_time_scale(1);
    step(3);
    EXPECT_EQ(r->log.back(), "end");
}

TEST_F(Sequences, AwaitedSequenceRunsInsideTheOuterOne) {
    r->start_sequence("Outer", r->Outer());
    EXPECT_EQ(r->log, (std::vector<std::string>{"outer-begin", "inner-begin"}));
    // One frame finishes Inner and also carries Outer on to its end, with no extra frame between
    // them.
    step();
    EXPECT_EQ(r->log,
              (std::vector<std::string>{"outer-begin", "inner-begin", "inner-end", "outer-end"}));
}

TEST_F(Sequences, StopByNameSeveralCopiesAndUntil) {
    r->start_sequence("Reload", r->Reload(1));
    r->start_sequence("Reload", r->Reload(1));
    r->start_sequence("Wait", r->WaitReady());
    // One stop ends both copies under the name. The 2 s of frames that follow would otherwise log
    // two "end" entries.
    r->stop_sequence("Reload");
    EXPECT_FALSE(r->is_running("Reload"));
    step(20);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin", "begin"}));
    r->ready = true;
    step();
    EXPECT_EQ(r->log.back(), "ready");
}

TEST_F(Sequences, ASequenceMayStopItselfAndEndsAtItsNextWait) {
    r->start_sequence("Self", r->StopsItself());
    step(3);
    EXPECT_EQ(r->log, (std::vector<std::string>{"a"}));
}

TEST_F(Sequences, EndWithDeactivationAndDestruction) {
    r->start_sequence("Reload", r->Reload(0.2));
    // Deactivation ends the sequence rather than pausing it, so it has to be started again after
    // the node is reactivated.
    r->node()->set_active(false);
    EXPECT_FALSE(r->is_running("Reload"));
    r->node()->set_active(true);
    r->start_sequence("Reload", r->Reload(0.2));
    engine.destroy(r->node());
    step(5); // the frame must not resume a sequence of a destroyed component
    // Nothing is read through r after the destroy; the test passes if the frames run without
    // crashing.
    SUCCEED();
}

TEST_F(Sequences, DelayedCallsFireByNameCancelAndReschedule) {
    int fired = 0;
    // The function captures itself by reference to re-arm, so it must stay in scope while a tick
    // is pending.
    std::function<void()> again = [&] {
        ++fired;
        r->call_later("Tick", 0.25, again);
    };
    r->call_later("Tick", 0.25, again);
    r->call_later("Other", 0.1, [&] { fired += 100; });
    r->cancel_delayed("Other");
    // Each delay counts from the frame that fired the last tick: 0.25 fires at 0.3, then 0.55 at
    // 0.6, then 0.85 at 0.9.
    step(10); // 1.0 s: ticks at 0.3, 0.6, 0.9 (frame-quantised)
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(r->is_delayed("Tick"));
    // Without a name the cancel still reaches "Tick", so another second of frames adds nothing.
    r->cancel_delayed();
    step(10);
    EXPECT_EQ(fired, 3);
}

} // namespace
