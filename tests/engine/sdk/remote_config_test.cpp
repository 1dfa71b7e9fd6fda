/*
 * Tests how RemoteConfig fetches values, delivers the outcome and puts the values to use. A fetch
 * is answered by a source on a worker, update() hands the result to the callback, and activate()
 * then lets the fetched values replace the defaults. GatedSource lets a test decide when the
 * answer comes, while FileRemoteSource reads JSON written to a temporary directory. Harness holds
 * the config together with a clock that tests move by hand, so cache age, timeout and throttling
 * can be reached without waiting.
 */
#include "engine/sdk/remote_config.h"

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

using namespace eng;

namespace {

using test_support::TempDir;

// A source that answers only when the test releases it, or never.
struct GatedSource : RemoteSource {
    // Guards open, which the test thread sets while a worker may be waiting in fetch.
    std::mutex m;
    std::condition_variable cv;
    // Nothing sets this back to false, so after one release later fetches answer at once.
    bool open = false;
    // Differs from the default of 5 in Harness, so a test can tell which of the two values is in
    // use.
    RemoteReply reply{true, {}, {{"AdDelay", 60.0}}};
    // Atomic because the worker increments it while the test thread reads it without taking the
    // lock.
    std::atomic<int> calls{0};
    RemoteReply fetch(std::stop_token stop) override {
        ++calls;
        std::unique_lock lock(m);
        // A stop request does not notify cv, so the wait ends every 5 ms to look at the token
        // again. With a plain wait, stopping a source that was not released would leave the worker
        // blocked.
        while (!open && !stop.stop_requested())
            cv.wait_for(lock, std::chrono::milliseconds(5));
        // A released gate wins over a stop request: if both are set, the normal reply is returned.
        return open ? reply : RemoteReply{false, "stopped", {}};
    }
    void release() {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
};

// The clock and the result callback capture this, so a Harness must stay where it was built while
// its config is in use.
struct Harness {
    double now = 10000;
    std::optional<FetchResult> result;
    std::shared_ptr<RemoteSource> source;
    // Declared last and so destroyed first, while the clock and result that its callbacks refer to
    // still exist.
    std::unique_ptr<RemoteConfig> rc;
    explicit Harness(std::shared_ptr<RemoteSource> s, double timeout = 30) : source(std::move(s)) {
        rc = std::make_unique<RemoteConfig>(RemoteConfigDesc{
            .source = source, .now_utc = [this] { return now; }, .timeout_seconds = timeout});
        rc->set_defaults({{"AdDelay", 5.0}, {"ShowAd", 0}, {"Title", "Sniper"}});
    }
    void fetch(double cache_age = 5 * 3600) {
        // Clears the previous outcome, so a check after settle() cannot pass on an old result.
        result.reset();
        rc->fetch(cache_age, [this](FetchResult r) { result = r; });
    }
    // Lets the real worker answer, then delivers on the "main thread" as a frame would.
    void settle() {
        // A fatal assertion returns from settle() only. The calling test carries on, with result
        // still empty because update() was skipped.
        ASSERT_TRUE(rc->wait_for_answer(10));
        rc->update();
    }
};

TEST(RemoteConfigTest, DefaultsUntilActivatedThenRemoteValues) {
    TempDir dir;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // source reads it.
    std::ofstream(dir.file("remote.json"))
        << R"({"AdDelay": 60, "Title": "Night", "Flag": true, "List": [1]})";
    Harness h(std::make_shared<FileRemoteSource>(dir.file("remote.json")));
    EXPECT_EQ(h.rc->get_double("AdDelay"), 5);
    EXPECT_EQ(h.rc->source_of("AdDelay"), ValueSource::Default);
    // A key with neither a remote value nor a default is reported as Static.
    EXPECT_EQ(h.rc->source_of("Nope"), ValueSource::Static);
    h.fetch();
    EXPECT_EQ(h.rc->last_status(), FetchStatus::Pending);
    h.settle();
    // The array under List does not make the whole fetch fail.
    ASSERT_EQ(h.result, FetchResult::Completed);
    EXPECT_EQ(h.rc->last_status(), FetchStatus::Success);
    EXPECT_EQ(h.rc->fetch_time(), 10000);
    EXPECT_EQ(h.rc->get_double("AdDelay"), 5); // fetched, not yet active
    EXPECT_TRUE(h.rc->activate());
    EXPECT_EQ(h.rc->get_double("AdDelay"), 60);
    EXPECT_EQ(h.rc->get_string("AdDelay"), "60");
    EXPECT_EQ(h.rc->get_string("Title"), "Night");
    EXPECT_TRUE(h.rc->get_bool("Flag"));
    EXPECT_EQ(h.rc->get_double("ShowAd"), 0); // default still answers for keys not fetched
    EXPECT_FALSE(h.rc->activate());           // nothing new
}

TEST(RemoteConfigTest, BadFilesKeepTheDefaultsWithALogLine) {
    TempDir dir;
    struct Case {
        const char* name;
        const char* text; // null: no file at all
        const char* fragment;
    } cases[] = {{"empty.json", "", "is empty"},
                 {"broken.json", "{\"AdDelay\": ", "not valid JSON"},
                 {"array.json", "[1, 2]", "not a JSON object"},
                 {"absent.json", nullptr, "cannot be read"}};
    for (const Case& c : cases) {
        // An empty text still creates a file, which separates the empty case from the absent one.
        if (c.text) std::ofstream(dir.file(c.name)) << c.text;
        Harness h(std::make_shared<FileRemoteSource>(dir.file(c.name)));
        LogCapture log;
        h.fetch();
        h.settle();
        EXPECT_EQ(h.result, FetchResult::Faulted) << c.name;
        EXPECT_EQ(h.rc->last_status(), FetchStatus::Error);
        EXPECT_TRUE(log.contains(c.fragment)) << c.name;
        EXPECT_TRUE(log.contains(c.name));
        // Activating after a failed fetch must leave the defaults in place.
        h.rc->activate();
        EXPECT_EQ(h.rc->get_double("AdDelay"), 5);
    }
}

TEST(RemoteConfigTest, SourceThatNeverAnswersNeverStallsAFrame) {
    auto gate = std::make_shared<GatedSource>();
    Harness h(gate, 30);
    h.fetch();
    for (int i = 0; i < 1000; ++i)
        h.rc->update(); // returns at once every time
    EXPECT_FALSE(h.result);
    EXPECT_EQ(h.rc->last_status(), FetchStatus::Pending);
    EXPECT_TRUE(h.rc->fetch_pending());
    h.now += 31; // past the timeout
    LogCapture log;
    // The source is still blocked, so the timeout is found by update() from the clock: 31 s have
    // passed against a limit of 30.
    h.rc->update();
    EXPECT_EQ(h.result, FetchResult::Faulted);
    EXPECT_EQ(h.rc->last_status(), FetchStatus::Error);
    EXPECT_TRUE(log.contains("timed out"));
    EXPECT_EQ(h.rc->get_double("AdDelay"), 5);
}

// Waiting for answers, the frame after a fetch always delivers it, however late the worker
// runs; a source that never answers times out in that frame instead of stalling every frame.
TEST(RemoteConfigTest, WaitingForAnswersDeliversInTheNextFrame) {
    auto gate = std::make_shared<GatedSource>();
    auto rc = std::make_unique<RemoteConfig>(RemoteConfigDesc{
        .source = gate, .now_utc = [] { return 10000.0; }, .wait_for_answers = true});
    std::optional<FetchResult> result;
    rc->fetch(5 * 3600, [&](FetchResult r) { result = r; });
    // The release may come before or after update() starts to wait, and both orders must deliver
    // in that one call.
    std::jthread releaser([gate] { gate->release(); });
    rc->update();
    EXPECT_EQ(result, FetchResult::Completed);
    EXPECT_EQ(rc->last_status(), FetchStatus::Success);
    EXPECT_TRUE(rc->activate());
    EXPECT_EQ(rc->get_double("AdDelay"), 60);

    auto never = std::make_shared<GatedSource>();
    // This clock stands still, so the 0.05 s limit has to run out on real time inside update().
    RemoteConfig hung(RemoteConfigDesc{.source = never,
                                       .now_utc = [] { return 10000.0; },
                                       .timeout_seconds = 0.05,
                                       .wait_for_answers = true});
    result.reset();
    hung.fetch(5 * 3600, [&](FetchResult r) { result = r; });
    LogCapture log;
    hung.update();
    EXPECT_EQ(result, FetchResult::Faulted);
    EXPECT_EQ(hung.last_status(), FetchStatus::Error);
    EXPECT_TRUE(log.contains("timed out"));
}

TEST(RemoteConfigTest, CancelReportsCancelledAndDropsTheLateAnswer) {
    auto gate = std::make_shared<GatedSource>();
    Harness h(gate);
    h.fetch();
    // The callback runs within cancel() itself, with no update() in between.
    h.rc->cancel();
    EXPECT_EQ(h.result, FetchResult::Cancelled);
    EXPECT_EQ(h.rc->last_status(), FetchStatus::None);
    gate->release();
    // The worker may finish at any moment, so many frames give the late answer a chance to show up
    // wrongly.
    for (int i = 0; i < 100; ++i)
        h.rc->update();
    EXPECT_FALSE(h.rc->activate());
    EXPECT_EQ(h.rc->get_double("AdDelay"), 5);
}

TEST(RemoteConfigTest, CacheAgeAndThrottling) {
    auto gate = std::make_shared<GatedSource>();
    // Opened before the first fetch, so the source answers without further help.
    gate->release();
    Harness h(gate);
    h.fetch();
    h.settle();
    ASSERT_EQ(h.result, FetchResult::Completed);
    EXPECT_EQ(gate->calls, 1);
    h.now += 60;
    h.fetch(3600); // young enough: answered from the cache
    h.settle();
    EXPECT_EQ(h.result, FetchResult::Completed);
    EXPECT_EQ(gate->calls, 1);
    // The first answer had not been activated yet, so there is still something new to apply.
    EXPECT_TRUE(h.rc->activate());
    EXPECT_EQ(h.rc->get_double("AdDelay"), 60);
    // Four more fetches with no cache reach the source; the sixth in the hour is throttled.
    for (int i = 0; i < 4; ++i) {
        // A cache age of 0 goes to the source even though the clock does not move between these
        // fetches, taking calls from 1 to 5.
        h.fetch(0);
        h.settle();
        EXPECT_EQ(h.result, FetchResult::Completed);
    }
    EXPECT_EQ(gate->calls, 5);
    h.fetch(0);
    h.settle();
    EXPECT_EQ(h.result, FetchResult::Faulted);
    EXPECT_EQ(h.rc->last_status(), FetchStatus::Throttled);
    // The hour counts from the first fetch at 10000, not from the refused one at 10060.
    EXPECT_EQ(h.rc->throttled_until(), 10000 + 3600);
    EXPECT_EQ(gate->calls, 5);
}

TEST(RemoteConfigTest, ValueConversions) {
    // Numbers are true unless zero. Text gives a number only if it reads as one, and its truth
    // goes by wording: "Yes" is true while "12.5" is false.
    struct Case {
        RemoteValue v;
        double d;
        const char* s;
        bool b;
    } cases[] = {{RemoteValue(5.0), 5, "5", true},
                 {RemoteValue(0.25), 0.25, "0.25", true},
                 {RemoteValue(0), 0, "0", false},
                 {RemoteValue(true), 1, "true", true},
                 {RemoteValue("12.5"), 12.5, "12.5", false},
                 {RemoteValue("Yes"), 0, "Yes", true},
                 {RemoteValue("abc"), 0, "abc", false},
                 {RemoteValue(-1e20), -1e20, "-1e+20", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.as_double(), c.d) << c.s;
        EXPECT_EQ(c.v.as_string(), c.s);
        EXPECT_EQ(c.v.as_bool(), c.b) << c.s;
    }
}

TEST(RemoteConfigTest, NoSourceFailsHarmlessly) {
    RemoteConfig rc;
    LogCapture log;
    std::optional<FetchResult> r;
    rc.fetch(0, [&](FetchResult x) { r = x; });
    EXPECT_FALSE(r); // never from inside the call
    // No worker answer has to be awaited here; the failure is ready for the next update().
    rc.update();
    EXPECT_EQ(r, FetchResult::Faulted);
    EXPECT_EQ(rc.last_status(), FetchStatus::Error);
    EXPECT_TRUE(log.contains("no source"));
}

} // namespace
