// Whether an advertisement covers the screen, for screens that must leave input meant for the
// ad alone.
//
// While the loading-ad cover or a full-screen card (interstitial, rewarded video) is up, a key
// or a click belongs to the ad: Escape or the back key closes the card once it may be closed
// (HouseAdView), and a screen must not also go back a panel or pause on it. Screens ask
// `ad_covers_screen` before acting on Escape:
//
//   if (input->key_down("escape") && !ad_covers_screen(engine())) Back();
//
// `ad_holds_scene` is what the ads manager holds scene loads on: covered, or the loading
// picture has not yet been seen for `kLoadingPictureSeconds` since the ad went (real time).
// What it does not do: draw or close anything.
#pragma once

namespace eng {
class Engine;
}

inline constexpr double kLoadingPictureSeconds = 0.6;

bool ad_covers_screen(const eng::Engine& engine);
bool ad_holds_scene(const eng::Engine& engine);
