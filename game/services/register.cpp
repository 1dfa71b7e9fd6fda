/*
 * Binds text names to members of the three service components, so content can set their fields and
 * buttons can call their operations. One function registers all three in turn, and the two lists
 * of choices at its top are shared by the ads manager's banner slots.
 */
#include "game/services/register.h"

#include "engine/core/registry.h"
#include "game/services/AdsHandler.h"
#include "game/services/HouseAdView.h"
#include "game/services/TestAds.h"

void register_services_types(eng::TypeRegistry& reg) {
    // One list serves the three size fields and the other the three position fields, so the slots
    // cannot drift apart in the choices they offer. The spellings follow the enumerators, as in
    // BannerSize::Standard and AdPosition::TopLeft.
    const std::vector<std::string> sizes = {"Standard", "MediumRectangle", "Smart"};
    const std::vector<std::string> positions = {"Top",        "Bottom",      "TopLeft", "TopRight",
                                                "BottomLeft", "BottomRight", "Center"};
    // The text is the name content uses and the pointer is what the code uses. A member can be
    // renamed while its text stays, but changing a text, even an odd one like "intertitialIdHigh",
    // breaks content that refers to it. The ShowBanner calls need a size and a position and are
    // not operations here; TestAds wraps them in handlers without arguments.
    reg.add<AdsHandler>("AdsHandler")
        .field("bannerIdHigh", &AdsHandler::bannerIdHigh)
        .field("bannerIdMed", &AdsHandler::bannerIdMed)
        .field("bannerIdAll", &AdsHandler::bannerIdAll)
        .field("intertitialIdHigh", &AdsHandler::intertitialIdHigh)
        .field("intertitialIdMed", &AdsHandler::intertitialIdMed)
        .field("intertitialIdAll", &AdsHandler::intertitialIdAll)
        .field("rewardedIdHigh", &AdsHandler::rewardedIdHigh)
        .field("rewardedIdMed", &AdsHandler::rewardedIdMed)
        .field("rewardedIdAll", &AdsHandler::rewardedIdAll)
        .field("banner1Size", &AdsHandler::banner1Size, sizes)
        .field("banner2Size", &AdsHandler::banner2Size, sizes)
        .field("banner3Size", &AdsHandler::banner3Size, sizes)
        .field("banner1Position", &AdsHandler::banner1Position, positions)
        .field("banner2Position", &AdsHandler::banner2Position, positions)
        .field("banner3Position", &AdsHandler::banner3Position, positions)
        .field("isAdLoading", &AdsHandler::isAdLoading)
        .op("HideBannerAds", &AdsHandler::HideBannerAds)
        .op("ShowInterstitialAds", &AdsHandler::ShowInterstitialAds)
        .op("ShowRewardedAds", &AdsHandler::ShowRewardedAds)
        .op("LoadInterstitialAds", &AdsHandler::LoadInterstitialAds)
        .op("LoadRewardedAds", &AdsHandler::LoadRewardedAds)
        .op("LoadInterstitialAdMedium", &AdsHandler::LoadInterstitialAdMedium)
        .op("LoadInterstitialAdAll", &AdsHandler::LoadInterstitialAdAll)
        .op("LoadRewardedAdMedium", &AdsHandler::LoadRewardedAdMedium)
        .op("LoadRewardedAdAll", &AdsHandler::LoadRewardedAdAll)
        .op("RewardUser", &AdsHandler::RewardUser)
        .op("PlayVoiceOvers", &AdsHandler::PlayVoiceOvers)
        .op("PlayRandomVoices", &AdsHandler::PlayRandomVoices);

    // Exposes the timings and the canvas order, whose in-class values are 3, 1 and 2 seconds and
    // 1000. The handles to the nodes the view works with stay private and out of content's reach.
    reg.add<HouseAdView>("HouseAdView")
        .field("interstitialSeconds", &HouseAdView::interstitialSeconds)
        .field("closeAfterSeconds", &HouseAdView::closeAfterSeconds)
        .field("rewardedCloseAfterSeconds", &HouseAdView::rewardedCloseAfterSeconds)
        .field("sortOrder", &HouseAdView::sortOrder)
        .op("CloseAd", &HouseAdView::CloseAd);

    // Operations only, since the panel has no data of its own.
    reg.add<TestAds>("TestAds")
        .op("ShowBannerTopLeft", &TestAds::ShowBannerTopLeft)
        .op("ShowBannerTopRight", &TestAds::ShowBannerTopRight)
        .op("ShowBannerBottomLeft", &TestAds::ShowBannerBottomLeft)
        .op("ShowBannerBottomCenter", &TestAds::ShowBannerBottomCenter)
        .op("TestAdsIntertstitial", &TestAds::TestAdsIntertstitial)
        .op("TestAdsRewarded", &TestAds::TestAdsRewarded)
        .op("HideAllBanners", &TestAds::HideAllBanners);
}
