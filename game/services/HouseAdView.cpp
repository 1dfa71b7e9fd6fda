#include "game/services/HouseAdView.h"

#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/sdk/ad_network.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_service.h"
#include "game/services/AdCover.h"
#include "game/services/AdsHandler.h"
#include "game/services/GameServices.h"

#include <cmath>

namespace {

eng::Node* child(eng::Node* parent, const char* name) {
    return parent->scene()->create_node(name, parent);
}

eng::Text* label(eng::Node* parent, const char* name, const std::string& s, float size, bool bold,
                 eng::Vec2 anchor_min, eng::Vec2 anchor_max) {
    eng::Node* n = child(parent, name);
    auto* rt = n->add_component<eng::RectTransform>();
    rt->set_anchors(anchor_min, anchor_max);
    rt->size_delta = {0, 0};
    auto* t = n->add_component<eng::Text>();
    t->set_text(s);
    t->font_size = size;
    t->bold = bold;
    t->alignment = eng::TextAnchor::MiddleCenter;
    return t;
}

const char* kHouseTitle = "FIELD OPS: NIGHT RANGE";
const char* kHouseLine = "New missions from our studio. Coming soon.";

} // namespace

eng::AdNetwork* HouseAdView::network() const {
    return engine().service<eng::AdNetwork>();
}

void HouseAdView::on_start() {
    build();
    sync();
}

void HouseAdView::build() {
    eng::Node* parent = node();
    if (!parent->get_component_in_parent<eng::Canvas>()) {
        // 720 units high at every window size, like the gameplay screen the pause and end
        // dialogs are on: a slot is the same share of the screen's height everywhere.
        auto* canvas = parent->add_component<eng::Canvas>();
        canvas->sort_order = sortOrder;
        canvas->match_width_or_height = 1;
    }
    eng::Node* root = child(parent, "HouseAds");
    root->add_component<eng::RectTransform>()->stretch();
    root_ = root;
    // Banners first, the card after them: a card is drawn over every banner and takes the
    // touches first, so nothing ever sits over its Close.
    eng::Node* banners = child(root, "HouseBanners");
    banners->add_component<eng::RectTransform>()->stretch();
    banners_ = banners;

    eng::Node* card = child(root, "HouseCard");
    card->add_component<eng::RectTransform>()->stretch();
    card->add_component<eng::Image>()->color =
        eng::Color{0.06f, 0.09f, 0.13f, 1}; // swallows touches
    label(card, "HouseCardTitle", kHouseTitle, 56, true, {0.05f, 0.55f}, {0.95f, 0.75f});
    label(card, "HouseCardLine", kHouseLine, 28, false, {0.1f, 0.42f}, {0.9f, 0.54f})->color =
        eng::Color{0.8f, 0.86f, 0.9f, 1};
    eng::Text* status = label(card, "AdStatus", "", 26, false, {0.1f, 0.28f}, {0.9f, 0.38f});
    status->color = eng::Color{1, 0.82f, 0.3f, 1};
    status_ = status->node();

    eng::Node* close = child(card, "AdClose");
    close->add_component<eng::RectTransform>()->place({1, 1}, {-24, -24}, {150, 56});
    close->get_component<eng::RectTransform>()->pivot = {1, 1};
    auto* bg = close->add_component<eng::Image>();
    bg->color = eng::Color{0.9f, 0.9f, 0.92f, 1};
    bg->corner_radius = 12;
    auto* button = close->add_component<eng::Button>();
    const eng::Handle<HouseAdView> self(this);
    button->add_listener([self] {
        if (HouseAdView* v = self.get()) v->CloseAd();
    });
    label(close, "AdCloseText", "Close  X", 24, true, {0, 0}, {1, 1})->color =
        eng::Color{0.1f, 0.1f, 0.12f, 1};
    close_ = close;
    card->set_active(false);
    card_ = card;
}

eng::Node* HouseAdView::banner_strip(size_t i) {
    while (strips_.size() <= i) {
        eng::Node* strip = child(banners_.get(), "HouseBanner");
        auto* rt = strip->add_component<eng::RectTransform>();
        rt->set_anchors({0, 1}, {0, 1});
        rt->pivot = {0, 1};
        strip->add_component<eng::Image>()->color = eng::Color{0.95f, 0.62f, 0.12f, 1};
        label(strip, "HouseBannerText", std::string(kHouseTitle) + "  -  coming soon", 18, true,
              {0, 0}, {1, 1})
            ->color = eng::Color{0.1f, 0.07f, 0.02f, 1};
        strips_.emplace_back(strip);
    }
    return strips_[i].get();
}

void HouseAdView::CloseAd() {
    if (eng::AdNetwork* net = network()) net->close_card();
    sync();
}

const eng::Text* HouseAdView::card_status() const {
    eng::Node* n = status_.get();
    return n ? n->get_component<eng::Text>() : nullptr;
}

int HouseAdView::banners_shown() const {
    int n = 0;
    for (const eng::Handle<eng::Node>& s : strips_)
        if (s && s->active_self()) ++n;
    return n;
}

void HouseAdView::on_late_update() {
    // Escape or the back key on a card is the ad's: it closes the card once the card may be
    // closed, and is swallowed before that. Screens skip it (ad_covers_screen) this frame.
    const eng::AdNetwork* net = network();
    const eng::InputService* input = engine().service<eng::InputService>();
    if (net && input && net->display().card &&
        (input->key_down("escape") || input->gamepad_held("back"))) {
        if (const eng::Node* c = close_.get(); c && c->active_self()) CloseAd();
    }
    sync();
}

void HouseAdView::sync() {
    eng::AdNetwork* net = network();
    if (!net || !root_) return;
    // The network lays banners out on a screen of canvas units, so a slot is as large, in
    // the units every screen lays itself out in, at every window size: a 300x250 card takes
    // the same corner of the pause dialog on a phone as in a 1280x720 window.
    if (const eng::UiService* ui = engine().service<eng::UiService>()) {
        const eng::Vec2 screen = ui->screen_size();
        const eng::Canvas* canvas = node()->get_component_in_parent<eng::Canvas>();
        const float scale = canvas ? canvas->scale_factor(screen) : 1.0f;
        if (scale > 0 && screen.x > 0 && screen.y > 0)
            net->set_screen_size(screen.x / scale, screen.y / scale);
    }

    const eng::AdDisplay shown = net->display();
    // No banner while a full-screen card or the loading-ad cover is up.
    const bool covered = ad_covers_screen(engine());
    const size_t strips = covered ? 0 : shown.banners.size();
    for (size_t i = 0; i < strips; ++i) {
        const eng::BannerView& b = shown.banners[i];
        eng::Node* strip = banner_strip(i);
        auto* rt = strip->get_component<eng::RectTransform>();
        rt->anchored_position = {b.x, -b.y};
        rt->size_delta = {b.width, b.height};
        strip->set_active(true);
    }
    for (size_t i = strips; i < strips_.size(); ++i)
        if (eng::Node* s = strips_[i].get()) s->set_active(false);

    eng::Node* card = card_.get();
    if (!card) return;
    if (!shown.card) {
        card->set_active(false);
        return;
    }
    const eng::AdCardView& c = *shown.card;
    if (c.format == eng::AdFormat::Interstitial && c.elapsed_seconds >= interstitialSeconds) {
        net->close_card();
        card->set_active(false);
        return;
    }
    card->set_active(true);
    std::string status;
    bool closable = false;
    if (c.format == eng::AdFormat::Interstitial) {
        status = "Advertisement";
        closable = c.elapsed_seconds >= closeAfterSeconds;
    } else {
        const AdsSettings* s = engine().service<AdsSettings>();
        const float length =
            s ? s->network.rewarded_seconds : eng::AdNetworkDesc{}.rewarded_seconds;
        const int left = static_cast<int>(std::ceil(std::max(0.0f, length - c.elapsed_seconds)));
        const bool offered = AdsHandler::reward_offered();
        if (c.reward_earned)
            status = offered ? "Reward earned!" : "Thanks for watching!";
        else
            status = std::string(offered ? "Reward in " : "Video ends in ") + std::to_string(left) +
                     " s";
        closable = c.reward_earned || c.elapsed_seconds >= rewardedCloseAfterSeconds;
    }
    if (eng::Node* n = status_.get()) n->get_component<eng::Text>()->set_text(status);
    if (eng::Node* n = close_.get()) n->set_active(closable);
}
