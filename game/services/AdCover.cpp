/*
 * Answers whether an ad is on screen by checking the manager's loading cover first and then the
 * network's full-screen card.
 */
#include "game/services/AdCover.h"

#include "engine/core/engine.h"
#include "engine/sdk/ad_network.h"
#include "game/services/AdsHandler.h"

bool ad_covers_screen(const eng::Engine& engine) {
    if (const AdsHandler* ads = AdsHandler::Instance.get())
        if (const eng::Node* cover = ads->loading_cover(); cover && cover->active_self())
            return true;
    const eng::AdNetwork* net = engine.service<eng::AdNetwork>();
    return net && net->display().card.has_value();
}

bool ad_holds_scene(const eng::Engine& engine) {
    // Tested first because the time since the cover matters only once nothing covers the screen.
    if (ad_covers_screen(engine)) return true;
    const AdsHandler* ads = AdsHandler::Instance.get();
    return ads && ads->seconds_since_cover() < kLoadingPictureSeconds;
}
