// Local ad network: banners, interstitials and a shared rewarded video that serve our own
// house cards, with a fill rate and a latency per ad unit so a fallback chain can be played
// through deterministically.
//
// What it does: keeps ad objects by generation-checked id; a load completes (or fails with a
// message) after its unit's latency, counted by `update(dt)` on the main thread's frame pump,
// never blocking; every callback (loaded, failed, opened, closed, rewarded, initialised) is
// delivered from inside `update`, so always on the main thread. Fill is drawn from a seeded
// generator, one draw per load request, so a seed replays the same fills. `display()` says
// what is on screen now (banner rectangles, the full-screen card and how long it has shown)
// for the UI to draw.
// What it does not do: draw, talk to any network, or decide when to show ads (the game's ads
// manager does).
//
// Behaviour the game relies on: a banner becomes visible by itself once loaded (unless hidden
// since it was asked to load); showing an interstitial or rewarded video that is not ready is
// ignored; one load of an interstitial shows once; a rewarded card pays its reward once, after
// it has played `rewarded_seconds`; an ad unit id that is not configured fails its load with a
// message (logged), never crashes.
//
//   AdNetwork ads({.seed = 7, .units = {{.unit_id = "banner-high", .fill_rate = 0.5f}}});
//   AdId b = ads.create_banner("banner-high", BannerSize::Smart, AdPosition::TopLeft);
//   ads.add_listener(b, {.loaded = [] { ... }, .failed = [](const std::string& why) { ... }});
//   ads.load(b);
//   ... every frame: ads.update(real_dt_seconds);  ui draws ads.display();
#pragma once

#include "engine/core/random.h"
#include "engine/core/subsystem.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {

enum class BannerSize { Standard, MediumRectangle, Smart };
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
enum class AdFormat { Banner, Interstitial, Rewarded };

struct AdUnitConfig {
    std::string unit_id;
    float fill_rate = 1;          // chance 0..1 that a load succeeds
    float latency_seconds = 0.5f; // from the load request to its answer
};

struct AdNetworkDesc {
    uint64_t seed = 1;
    std::vector<AdUnitConfig> units;
    float screen_width = 1280, screen_height = 720; // pixels the banner rectangles refer to
    float init_seconds = 0;                         // until `initialize` reports done
    float rewarded_seconds = 5; // a rewarded card plays this long before it rewards
    std::string reward_type = "coins";
    double reward_amount = 1;
};

struct AdId {
    uint32_t slot = 0, generation = 0;
    explicit operator bool() const { return slot != 0; }
    friend bool operator==(AdId, AdId) = default;
};

// Every member is optional. Failure messages and reward types are plain text.
struct AdListener {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failed;
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void(const std::string& type, double amount)> rewarded;
};
using AdListenerId = uint64_t;

struct BannerView {
    AdId id;
    std::string unit_id;
    BannerSize size = BannerSize::Standard;
    AdPosition position = AdPosition::Top;
    float x = 0, y = 0, width = 0, height = 0; // pixels, origin top-left
};
struct AdCardView {
    AdId id;
    AdFormat format = AdFormat::Interstitial;
    std::string unit_id;
    float elapsed_seconds = 0;
    bool reward_earned = false;
};
struct AdDisplay {
    std::vector<BannerView> banners; // loaded and visible, in creation order
    std::optional<AdCardView> card;  // the interstitial or rewarded video on screen
};

// Banner size in pixels for a screen: standard 320x50, medium rectangle 300x250, smart the
// full screen width by 32, 50 or 90 depending on the screen height.
void banner_pixels(BannerSize size, float screen_w, float screen_h, float& w, float& h);

class AdNetwork final : public Subsystem {
public:
    explicit AdNetwork(AdNetworkDesc desc = {});

    // Reports done from `update` once `init_seconds` have passed.
    void initialize(std::function<void()> on_done);
    bool initialized() const { return initialized_; }
    // Adds or replaces a unit's configuration.
    void configure_unit(const AdUnitConfig& unit);
    void set_screen_size(float width, float height);

    AdId create_banner(const std::string& unit_id, BannerSize size, AdPosition position);
    AdId create_interstitial(const std::string& unit_id);
    // The one shared rewarded-video object; each load names its unit.
    AdId rewarded();

    // Asks for an ad; a second load while one is pending replaces it. A stale id is ignored.
    void load(AdId id);
    void load(AdId id, const std::string& unit_id);
    // Banners: visible (once loaded). Interstitial / rewarded: opens the card if it is loaded
    // and no other card shows; otherwise ignored.
    void show(AdId id);
    void hide(AdId id); // banners
    void destroy(AdId id);
    // The player closes the card on screen.
    void close_card();

    bool exists(AdId id) const;
    bool is_loaded(AdId id) const;
    bool is_loading(AdId id) const;
    const std::string* unit_of(AdId id) const;

    AdListenerId add_listener(AdId id, AdListener listener);
    void remove_listener(AdListenerId listener);
    // Removes every listener of one ad.
    void remove_listeners(AdId id);

    // Main thread, once per frame with real seconds: completes loads, plays cards, delivers
    // callbacks.
    void update(float dt_seconds);
    // Installed as an engine service it updates itself at the start of every frame.
    void begin_frame(Engine& engine) override;
    AdDisplay display() const;
    int load_requests() const { return load_requests_; } // requests so far (tests, dev panel)

private:
    struct Ad {
        uint32_t generation = 1;
        bool alive = false;
        AdFormat format = AdFormat::Banner;
        std::string unit_id;
        BannerSize size = BannerSize::Standard;
        AdPosition position = AdPosition::Top;
        bool loaded = false, visible = false, hidden_since_load = false;
        bool loading = false;
        float load_left = 0;
        bool load_will_fill = false;
        std::string load_error;
        uint64_t order = 0;
    };
    enum class EventKind { Loaded, Failed, Opened, Closed, Rewarded };
    struct Event {
        AdId id;
        EventKind kind;
        std::string text;
        double amount = 0;
    };
    struct Listener {
        AdListenerId id;
        AdId ad;
        AdListener fns;
    };

    Ad* get(AdId id);
    const Ad* get(AdId id) const;
    AdId create(AdFormat format, const std::string& unit_id);
    const AdUnitConfig* unit(const std::string& unit_id) const;
    void dispatch(const Event& e);

    AdNetworkDesc desc_;
    Random random_;
    std::vector<Ad> ads_; // slot i + 1
    std::vector<Listener> listeners_;
    std::vector<Event> events_;
    AdListenerId next_listener_ = 1;
    uint64_t next_order_ = 1;
    AdId rewarded_;
    std::optional<AdCardView> card_;
    bool card_rewarded_ = false;
    std::function<void()> init_done_;
    float init_left_ = -1;
    bool initialized_ = false;
    int load_requests_ = 0;
};

} // namespace eng
