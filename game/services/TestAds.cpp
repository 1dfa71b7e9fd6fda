/*
 * Forwards each panel button to the ads manager with a fixed banner slot, size and position. The
 * manager is looked up on each press instead of being kept, so no stale pointer is held between
 * presses.
 */
#include "game/services/TestAds.h"

#include "game/services/AdsHandler.h"

using eng::AdPosition;
using eng::BannerSize;

void TestAds::ShowBannerTopLeft() {
    if (AdsHandler* a = AdsHandler::Instance.get())
        a->ShowBanner1(BannerSize::Standard, AdPosition::TopLeft);
}
void TestAds::ShowBannerTopRight() {
    if (AdsHandler* a = AdsHandler::Instance.get())
        a->ShowBanner2(BannerSize::Standard, AdPosition::TopRight);
}
void TestAds::ShowBannerBottomLeft() {
    if (AdsHandler* a = AdsHandler::Instance.get())
        a->ShowBanner3(BannerSize::MediumRectangle, AdPosition::BottomLeft);
}
// Drives the same slot as ShowBannerBottomLeft, with another size and position, so these two
// buttons do not stand for separate banners.
void TestAds::ShowBannerBottomCenter() {
    if (AdsHandler* a = AdsHandler::Instance.get())
        a->ShowBanner3(BannerSize::Standard, AdPosition::Bottom);
}
void TestAds::TestAdsIntertstitial() {
    if (AdsHandler* a = AdsHandler::Instance.get()) a->ShowInterstitialAds();
}
void TestAds::TestAdsRewarded() {
    if (AdsHandler* a = AdsHandler::Instance.get()) a->ShowRewardedAds();
}
void TestAds::HideAllBanners() {
    if (AdsHandler* a = AdsHandler::Instance.get()) a->HideBannerAds();
}
