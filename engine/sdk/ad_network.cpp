/*
 * Simulates an ad service with timers and a seeded generator, moved on by update(). Ads live in
 * reusable slots, and get() checks an id's generation before nearly every operation. load()
 * settles the outcome at once, while update() counts down the latency, then marks the ad loaded or
 * failed. Results, card openings, closings and rewards are queued as events, and update() hands
 * them to listeners at its end. display() derives the banner rectangles and the current card from
 * that same state.
 */
#include "engine/sdk/ad_network.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
// Frame times summed in float miss a due time by rounding; this much early still counts.
constexpr float kTimeSlack = 1e-4f;
} // namespace

void banner_pixels(BannerSize size, float screen_w, float screen_h, float& w, float& h) {
    switch (size) {
    case BannerSize::Standard:
        w = 320, h = 50;
        break;
    case BannerSize::MediumRectangle:
        w = 300, h = 250;
        break;
    case BannerSize::Smart:
        w = screen_w;
        // Heights of 400, 720 and 1080 give banners of 32, 50 and 90. The clamps below then keep
        // every size within the screen.
        h = screen_h <= 400 ? 32.0f : screen_h <= 720 ? 50.0f : 90.0f;
        break;
    }
    w = std::min(w, screen_w);
    h = std::min(h, screen_h);
}

// The seed is read from desc_ because the parameter has been moved from by then; this needs desc_
// declared before random_.
AdNetwork::AdNetwork(AdNetworkDesc desc) : desc_(std::move(desc)), random_(desc_.seed) {}

void AdNetwork::initialize(std::function<void()> on_done) {
    init_done_ = std::move(on_done);
    // Zero or more means a countdown is running, and -1 means none. Even a zero delay reports from
    // the next update(), not from here.
    init_left_ = std::max(0.0f, desc_.init_seconds);
}

// Affects later loads only: a pending one already took its latency and outcome from the old
// values.
void AdNetwork::configure_unit(const AdUnitConfig& u) {
    for (AdUnitConfig& have : desc_.units)
        if (have.unit_id == u.unit_id) {
            have = u;
            return;
        }
    desc_.units.push_back(u);
}

void AdNetwork::set_screen_size(float w, float h) {
    desc_.screen_width = std::max(1.0f, w);
    desc_.screen_height = std::max(1.0f, h);
}

const AdUnitConfig* AdNetwork::unit(const std::string& unit_id) const {
    for (const AdUnitConfig& u : desc_.units)
        if (u.unit_id == unit_id) return &u;
    return nullptr;
}

AdNetwork::Ad* AdNetwork::get(AdId id) {
    // Slots in ids count from 1, leaving 0 for the null id, hence the minus one below.
    if (!id || id.slot > ads_.size()) return nullptr;
    Ad& a = ads_[id.slot - 1];
    return a.alive && a.generation == id.generation ? &a : nullptr;
}
const AdNetwork::Ad* AdNetwork::get(AdId id) const {
    return const_cast<AdNetwork*>(this)->get(id);
}

AdId AdNetwork::create(AdFormat format, const std::string& unit_id) {
    size_t slot = 0;
    // Takes the first free slot, so slot order says nothing about age; order records that for
    // display(). A new slot may move the ads_ storage, so Ad pointers must not be kept across this
    // call.
    while (slot < ads_.size() && ads_[slot].alive)
        ++slot;
    if (slot == ads_.size()) ads_.emplace_back();
    Ad& a = ads_[slot];
    // The generation outlives the reset. destroy() raised it, so ids of the slot's previous ad no
    // longer match.
    const uint32_t gen = a.generation;
    a = Ad{};
    a.generation = gen;
    a.alive = true;
    a.format = format;
    a.unit_id = unit_id;
    a.order = next_order_++;
    return {static_cast<uint32_t>(slot + 1), gen};
}

AdId AdNetwork::create_banner(const std::string& unit_id, BannerSize size, AdPosition position) {
    AdId id = create(AdFormat::Banner, unit_id);
    Ad& a = *get(id);
    a.size = size;
    a.position = position;
    return id;
}

AdId AdNetwork::create_interstitial(const std::string& unit_id) {
    return create(AdFormat::Interstitial, unit_id);
}

AdId AdNetwork::rewarded() {
    // Made on first use, and again with a new id if the shared ad was destroyed.
    if (!get(rewarded_)) rewarded_ = create(AdFormat::Rewarded, "");
    return rewarded_;
}

void AdNetwork::load(AdId id) {
    if (const Ad* a = get(id)) load(id, a->unit_id);
}

void AdNetwork::load(AdId id, const std::string& unit_id) {
    Ad* a = get(id);
    if (!a) {
        log_debug("ads: load of an ad that no longer exists ignored");
        return;
    }
    ++load_requests_;
    a->unit_id = unit_id;
    // The earlier ad is given up right away, so a reloading banner leaves the display until the
    // new load fills. Restarting the timer also means that a load still pending never reports.
    a->loaded = false;
    a->loading = true;
    a->hidden_since_load = false;
    a->load_error.clear();
    const AdUnitConfig* u = unit(unit_id);
    if (!u) {
        log_warn("ads: ad unit \"", unit_id, "\" is not configured; its load fails");
        // The failure goes through the same countdown, so the listener hears of it from update()
        // and never inside load(). No random number is drawn on this path.
        a->load_left = 0;
        a->load_will_fill = false;
        a->load_error = "ad unit not configured: " + unit_id;
        return;
    }
    a->load_left = std::max(0.0f, u->latency_seconds);
    // One draw per request, in request order, so a seed replays the same fills.
    a->load_will_fill = random_.value() < std::clamp(u->fill_rate, 0.0f, 1.0f) && u->fill_rate > 0;
    if (!a->load_will_fill) a->load_error = "no fill";
}

void AdNetwork::show(AdId id) {
    Ad* a = get(id);
    if (!a) return;
    if (a->format == AdFormat::Banner) {
        a->visible = true;
        // Cancels an earlier hide(), so a banner still loading will appear once it fills.
        a->hidden_since_load = false;
        return;
    }
    if (!a->loaded || card_) {
        log_debug("ads: show ignored: ", a->loaded ? "another card is showing" : "no ad ready");
        return;
    }
    a->loaded = false; // one load shows once
    card_ = AdCardView{id, a->format, a->unit_id, 0, false};
    card_rewarded_ = false;
    events_.push_back({id, EventKind::Opened, {}, 0});
}

void AdNetwork::hide(AdId id) {
    Ad* a = get(id);
    if (!a || a->format != AdFormat::Banner) return;
    a->visible = false;
    // Without this mark, a load finishing after the hide would make the banner visible again.
    a->hidden_since_load = true;
}

void AdNetwork::destroy(AdId id) {
    Ad* a = get(id);
    if (!a) return;
    // The card goes without a Closed event, since the ad's listeners and queued events are removed
    // below.
    if (card_ && card_->id == id) card_.reset();
    a->alive = false;
    // From here on get() rejects every copy of the old id, even once the slot is used again.
    ++a->generation;
    remove_listeners(id);
    std::erase_if(events_, [&](const Event& e) { return e.id == id; });
}

void AdNetwork::close_card() {
    if (!card_) return;
    events_.push_back({card_->id, EventKind::Closed, {}, 0});
    card_.reset();
}

bool AdNetwork::exists(AdId id) const {
    return get(id) != nullptr;
}
bool AdNetwork::is_loaded(AdId id) const {
    const Ad* a = get(id);
    return a && a->loaded;
}
bool AdNetwork::is_loading(AdId id) const {
    const Ad* a = get(id);
    return a && a->loading;
}
// The pointer leads into ads_, so use it before creating, loading or destroying ads.
const std::string* AdNetwork::unit_of(AdId id) const {
    const Ad* a = get(id);
    return a ? &a->unit_id : nullptr;
}

AdListenerId AdNetwork::add_listener(AdId id, AdListener listener) {
    // Listener ids start at 1, so 0 can stand for failure.
    if (!get(id)) return 0;
    listeners_.push_back({next_listener_, id, std::move(listener)});
    return next_listener_++;
}

void AdNetwork::remove_listener(AdListenerId listener) {
    std::erase_if(listeners_, [&](const Listener& l) { return l.id == listener; });
}

void AdNetwork::remove_listeners(AdId id) {
    std::erase_if(listeners_, [&](const Listener& l) { return l.ad == id; });
}

void AdNetwork::begin_frame(Engine& engine) {
    update(engine.time().unscaled_delta);
}

void AdNetwork::update(float dt) {
    // A bad step counts as zero time, which keeps NaN out of the timers; queued events are still
    // delivered.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (init_left_ >= 0) {
        init_left_ -= dt;
        if (init_left_ <= kTimeSlack) {
            init_left_ = -1;
            initialized_ = true;
            // The countdown is ended and the callback moved out before it runs, so it may call
            // initialize() again without its new values being overwritten.
            if (auto done = std::move(init_done_)) done();
        }
    }
    // No listener runs inside this loop, so ads_ cannot move under the reference. Results are only
    // queued here and go out at the end of this same update.
    for (size_t i = 0; i < ads_.size(); ++i) {
        Ad& a = ads_[i];
        if (!a.alive || !a.loading) continue;
        a.load_left -= dt;
        if (a.load_left > kTimeSlack) continue;
        a.loading = false;
        const AdId id{static_cast<uint32_t>(i + 1), a.generation};
        if (a.load_will_fill) {
            a.loaded = true;
            if (a.format == AdFormat::Banner && !a.hidden_since_load) a.visible = true;
            events_.push_back({id, EventKind::Loaded, {}, 0});
        } else {
            events_.push_back({id, EventKind::Failed, a.load_error, 0});
        }
    }
    if (card_) {
        card_->elapsed_seconds += dt;
        // The flag makes the reward a single payment per showing, and show() clears it. With
        // rewarded_seconds at 5, a card closed after 4 seconds pays nothing.
        if (card_->format == AdFormat::Rewarded && !card_rewarded_ &&
            card_->elapsed_seconds >= desc_.rewarded_seconds - kTimeSlack) {
            card_rewarded_ = true;
            card_->reward_earned = true;
            events_.push_back(
                {card_->id, EventKind::Rewarded, desc_.reward_type, desc_.reward_amount});
        }
    }
    // Handlers may load, show or destroy ads and so queue new events: those wait for the next
    // update, so one update never loops on itself.
    std::vector<Event> due;
    // An event in due whose ad is destroyed by an earlier handler reaches nobody, because
    // destroy() removed that ad's listeners.
    due.swap(events_);
    for (const Event& e : due)
        dispatch(e);
}

void AdNetwork::dispatch(const Event& e) {
    // Ids are gathered first, so a listener added by a handler does not get the event being
    // delivered.
    std::vector<AdListenerId> ids;
    for (const Listener& l : listeners_)
        if (l.ad == e.id) ids.push_back(l.id);
    for (AdListenerId lid : ids) {
        // Looked up again each time: an earlier handler may have removed this one.
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [&](const Listener& l) { return l.id == lid; });
        if (it == listeners_.end()) continue;
        const AdListener fns = it->fns; // the handler may add listeners and move the vector
        switch (e.kind) {
        case EventKind::Loaded:
            if (fns.loaded) fns.loaded();
            break;
        case EventKind::Failed:
            if (fns.failed) fns.failed(e.text);
            break;
        case EventKind::Opened:
            if (fns.opened) fns.opened();
            break;
        case EventKind::Closed:
            if (fns.closed) fns.closed();
            break;
        case EventKind::Rewarded:
            if (fns.rewarded) fns.rewarded(e.text, e.amount);
            break;
        }
    }
}

AdDisplay AdNetwork::display() const {
    AdDisplay d;
    std::vector<const Ad*> shown;
    for (const Ad& a : ads_)
        if (a.alive && a.format == AdFormat::Banner && a.loaded && a.visible) shown.push_back(&a);
    // Reused slots can put a newer ad ahead of an older one in ads_, so creation order has to be
    // restored.
    std::sort(shown.begin(), shown.end(),
              [](const Ad* x, const Ad* y) { return x->order < y->order; });
    const float sw = desc_.screen_width, sh = desc_.screen_height;
    for (const Ad* a : shown) {
        BannerView v;
        // The slot is worked back from the ad's place in ads_, plus one to match get().
        v.id = {static_cast<uint32_t>(a - ads_.data() + 1), a->generation};
        v.unit_id = a->unit_id;
        v.size = a->size;
        v.position = a->position;
        banner_pixels(a->size, sw, sh, v.width, v.height);
        // A 320 x 50 banner on a 1280 x 720 screen gives cx 480, right 960 and bottom 670.
        const float cx = (sw - v.width) / 2, right = sw - v.width, bottom = sh - v.height;
        switch (a->position) {
        case AdPosition::Top:
            v.x = cx, v.y = 0;
            break;
        case AdPosition::Bottom:
            v.x = cx, v.y = bottom;
            break;
        case AdPosition::TopLeft:
            v.x = 0, v.y = 0;
            break;
        case AdPosition::TopRight:
            v.x = right, v.y = 0;
            break;
        case AdPosition::BottomLeft:
            v.x = 0, v.y = bottom;
            break;
        case AdPosition::BottomRight:
            v.x = right, v.y = bottom;
            break;
        case AdPosition::Center:
            v.x = cx, v.y = (sh - v.height) / 2;
            break;
        }
        d.banners.push_back(std::move(v));
    }
    d.card = card_;
    return d;
}

} // namespace eng
