// AdsHandler: the game's single ads manager: three banner slots, one interstitial and one
// rewarded video on the local ad network, each request running down a High -> Medium -> All
// fallback of ad unit ids, plus the periodic mission voice-over timer.
//
// What it does: created once and persistent across scene loads (`Instance`; a second copy
// removes itself and the first stays). At start it requests an interstitial and a rewarded
// video, initialises the remote values and schedules the voice check 50 s later (game time),
// then every 100 s. A failed load falls through to the next tier at once; a failure of tier
// All is only logged. `ShowInterstitialAds` shows the loading-ad cover (the node's first
// child) for 0.5 s of real time, so it also ends while the game is frozen (consent, pause),
// then shows the interstitial if one is still there and requests the next. A rewarded video
// pays only through a reward callback a caller stored (`rewardUserAfterVideoWatch`), and only
// when it played to the end; with none stored nothing is granted and the log says so.
// What the player sees is drawn by HouseAdView from the network's display state.
// An interstitial never shows before the install's first mission has been played: missions
// ended or left are counted in the store under `kMissionsPlayedKey` (a key of our own), and
// `ShowInterstitialAds` does nothing while it reads 0. While an ad covers the screen, and for
// a moment after, the manager holds scene loads (Engine::set_scene_activation_hold), so the
// loading picture under the ad is seen before the next scene replaces it (AdCover.h).
// What it does not do: decide when an interstitial is due (callers ask
// RemoteValues::isDealayCompleteForAds at their flow points) or retry failed ads by itself.
//
// Ad unit ids are the fields below; those left empty in the scene take the settings' ids
// (AdsSettings, installed with the game services). Every caller tests the instance:
//
//   if (AdsHandler* ads = AdsHandler::Instance.get())
//       ads->ShowBanner1(eng::BannerSize::Smart, eng::AdPosition::TopLeft);
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/prefs/prefs.h"
#include "engine/sdk/ad_network.h"
#include "game/services/GameServices.h"

#include <functional>
#include <string>
#include <vector>

// A fresh ad request for every load. The local network takes no targeting or extras.
struct AdRequest {};

class AdsHandler : public eng::Component {
public:
    static constexpr double kFirstVoiceCheckSeconds = 50;
    static constexpr double kVoiceCheckEverySeconds = 100;
    static constexpr double kCoverSeconds = 0.5; // real time
    // Missions ended or left on this install; no interstitial while it is 0.
    static constexpr const char* kMissionsPlayedKey = "ads_missions_played";

    static std::function<void()> rewardUserAfterVideoWatch;
    eng::AdId adBanner1, adBanner2, adBanner3;
    eng::AdId interstitialAd;
    eng::AdId rewardAds;
    static bool isMainMenuShowed;
    std::string bannerIdHigh, bannerIdMed, bannerIdAll;
    std::string intertitialIdHigh, intertitialIdMed, intertitialIdAll;
    std::string rewardedIdHigh, rewardedIdMed, rewardedIdAll;
    eng::BannerSize banner1Size = eng::BannerSize::Standard;
    eng::BannerSize banner2Size = eng::BannerSize::Standard;
    eng::BannerSize banner3Size = eng::BannerSize::Standard;
    eng::AdPosition banner1Position = eng::AdPosition::TopLeft;
    eng::AdPosition banner2Position = eng::AdPosition::TopLeft;
    eng::AdPosition banner3Position = eng::AdPosition::TopLeft;
    static eng::Handle<AdsHandler> Instance;
    static bool isGameStarted;
    bool isAdLoading = false;

    // --- placements ---
    void ShowBanner1(eng::BannerSize size, eng::AdPosition position);
    void ShowBanner2(eng::BannerSize size, eng::AdPosition position);
    void ShowBanner3(eng::BannerSize size, eng::AdPosition position);
    void HideBannerAds();
    void ShowInterstitialAds();
    void ShowRewardedAds();
    void DestroyBanner(eng::AdId banner);

    // --- requests: High, Medium ("A"), All ("B") ---
    void LoadInterstitialAds();
    void LoadRewardedAds();
    void LoadBanner1(eng::BannerSize size, eng::AdPosition position);
    void LoadBanner2(eng::BannerSize size, eng::AdPosition position);
    void LoadBanner3(eng::BannerSize size, eng::AdPosition position);
    void LoadBanner1A(eng::BannerSize size, eng::AdPosition position);
    void ShowBanner2A(eng::BannerSize size, eng::AdPosition position);
    void ShowBanner3A(eng::BannerSize size, eng::AdPosition position);
    void LoadBanner1B(eng::BannerSize size, eng::AdPosition position);
    void ShowBanner2B(eng::BannerSize size, eng::AdPosition position);
    void ShowBanner3B(eng::BannerSize size, eng::AdPosition position);
    void LoadInterstitialAdMedium();
    void LoadInterstitialAdAll();
    void LoadRewardedAdMedium();
    void LoadRewardedAdAll();
    AdRequest AdRequestBuild() const { return {}; }

    // --- reward and voice timer ---
    void RewardUser();
    void PlayVoiceOvers();
    void PlayRandomVoices();

    // True when a caller stored a reward, so a screen may promise one for a watched video.
    static bool reward_offered() { return static_cast<bool>(rewardUserAfterVideoWatch); }
    // Every static back to its process-start value (tests; the game never does).
    static void reset_statics();

    eng::AdNetwork* network() const;
    eng::Node* loading_cover() const { return cover_.get(); }
    // The store's count, read checked: a missing, negative or mistyped value reads 0.
    static int missions_played(const eng::Prefs& prefs);
    // Real seconds since an ad last covered the screen (large when none ever did).
    double seconds_since_cover() const;

    void on_create() override;
    void on_start() override;
    void on_update() override;
    void on_destroy() override;

private:
    struct Slot {
        eng::AdId* ad;
        eng::BannerSize* size;
        eng::AdPosition* position;
    };
    Slot slot(int n);
    void take_settings_ids();
    void request_banner(int n, AdTier tier, eng::BannerSize size, eng::AdPosition position);
    void request_interstitial(AdTier tier);
    void request_rewarded(AdTier tier);
    void interstitial_failed(eng::AdId id, AdTier tier, const std::string& message);
    void rewarded_failed(AdTier tier, const std::string& message);
    void retire(eng::AdId id);
    eng::Sequence HideLoadingAd();
    const std::string& banner_id(AdTier tier) const;
    const std::string& interstitial_id(AdTier tier) const;
    const std::string& rewarded_id(AdTier tier) const;

    void note_mission_played();

    eng::Handle<eng::Node> cover_;
    double covered_at_ = -1e9; // unscaled time of the last frame an ad covered the screen
    bool mission_running_ = false;
    eng::AdListenerId reward_listener_ = 0;
    std::vector<eng::AdId> retired_; // replaced interstitials, destroyed once off screen
    bool duplicate_ = false;
};
