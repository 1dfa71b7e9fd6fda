// HouseAdView: draws what the local ad network is showing as our own house ads, with the UI.
//
// What it does, after every frame's updates: a strip per visible banner, placed where the
// network says (top-left, bottom-centre, ...), and the full-screen card of an interstitial or
// rewarded video. An interstitial card closes by itself after `interstitialSeconds` and has a
// close button after `closeAfterSeconds`. A rewarded card counts down to the end of the video
// and offers its close button after `rewardedCloseAfterSeconds`; closing it early forfeits the
// reward. The card promises a reward only when a caller stored one (AdsHandler::reward_offered);
// otherwise it just thanks the player. Times are real seconds (cards play while the game is
// frozen). The view sits on the ads manager's persistent object, over every other canvas.
// Banner slots are laid out in canvas units of a canvas 720 units high (matching height, as
// the gameplay screen does): a 300x250 slot is 300x250 of those units at every window size.
// They are hidden while a card or the loading-ad cover shows; the card is drawn over them.
// Escape or the back key closes a card that may be closed and is swallowed before that.
// What it does not do: decide when ads show (AdsHandler and its callers do).
//
//   node->add_component<AdsHandler>(); node->add_component<HouseAdView>();
//   ... ui.click("AdClose");   // the player closes the card
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/node.h"

#include <vector>

namespace eng {
class AdNetwork;
class Text;
} // namespace eng

class HouseAdView : public eng::Component {
public:
    float interstitialSeconds = 3;
    float closeAfterSeconds = 1;
    float rewardedCloseAfterSeconds = 2;
    int sortOrder = 1000; // of the canvas it adds when it is under none

    // The player's close button (also what a click on "AdClose" does).
    void CloseAd();

    eng::Node* card() const { return card_.get(); }
    eng::Node* close_button() const { return close_.get(); }
    const eng::Text* card_status() const;
    int banners_shown() const;

    void on_start() override;
    void on_late_update() override;

private:
    eng::AdNetwork* network() const;
    void build();
    eng::Node* banner_strip(size_t i);
    void sync();

    eng::Handle<eng::Node> root_, banners_, card_, close_, title_, status_;
    std::vector<eng::Handle<eng::Node>> strips_;
};
