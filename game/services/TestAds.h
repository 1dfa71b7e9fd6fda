// TestAds: the developer panel of the "AdTest" scene. Each button forwards one call to the ads
// manager, including banner slots 2 and 3 that the game itself never uses; none checks the ads
// delay rule. Without an ads manager every handler does nothing.
#pragma once

#include "engine/core/component.h"

class TestAds : public eng::Component {
public:
    void ShowBannerTopLeft();
    void ShowBannerTopRight();
    void ShowBannerBottomLeft();
    void ShowBannerBottomCenter();
    void TestAdsIntertstitial();
    void TestAdsRewarded();
    void HideAllBanners();
};
