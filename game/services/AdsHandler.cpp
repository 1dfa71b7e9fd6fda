/*
 * Requests, shows and replaces banners, interstitials and rewarded videos, and also runs the
 * mission count and the voice-over timer. One persistent instance does the work; a second one
 * removes itself. Each request goes to the high price tier first, and its failure callback asks
 * the next tier down until All has failed too. Interstitials that were replaced wait in retired_
 * until on_update sees that they are off screen. The static flags and the reward callback are set
 * from outside and read here.
 */
#include "game/services/AdsHandler.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/audio/SoundManagerTerrorist.h"
#include "game/services/AdCover.h"
#include "game/services/RemoteValues.h"
#include "game/state/saved_prefs.h"

#include <algorithm>

// Static, so a screen can store its reward without holding the manager. It must be set before the
// video ends, because RewardUser reads it at that moment.
std::function<void()> AdsHandler::rewardUserAfterVideoWatch;
bool AdsHandler::isMainMenuShowed = false;
eng::Handle<AdsHandler> AdsHandler::Instance;
bool AdsHandler::isGameStarted = false;

namespace {

// Gives the ending used in log names: a banner in slot 2 logs as Banner2, then Banner2A for medium
// and Banner2B for All.
const char* tier_suffix(AdTier tier) {
    return tier == AdTier::High ? "" : tier == AdTier::Medium ? "A" : "B";
}

// All leads back to All, so a caller must stop at All itself or it would retry without end.
AdTier next_tier(AdTier tier) {
    return tier == AdTier::High ? AdTier::Medium : AdTier::All;
}

// The loading-ad cover when the scene gives none: a dark full-screen picture with a line of
// text, hidden until an interstitial is on its way.
eng::Node* build_cover(eng::Node& parent) {
    eng::Node* cover = parent.scene()->create_node("LoadingAd", &parent);
    cover->add_component<eng::RectTransform>()->stretch();
    cover->add_component<eng::Image>()->color = eng::Color{0.04f, 0.05f, 0.07f, 0.92f};
    eng::Node* label = cover->scene()->create_node("LoadingAdText", cover);
    label->add_component<eng::RectTransform>()->stretch();
    auto* text = label->add_component<eng::Text>();
    text->set_text("Loading ad...");
    text->font_size = 36;
    text->bold = true;
    text->alignment = eng::TextAnchor::MiddleCenter;
    // Starts hidden; ShowInterstitialAds turns it on and HideLoadingAd turns it off.
    cover->set_active(false);
    return cover;
}

} // namespace

// Statics outlive the manager and its scene, so a fresh run in the same process needs them put
// back to their starting values. The manager object itself is not destroyed here.
void AdsHandler::reset_statics() {
    rewardUserAfterVideoWatch = nullptr;
    isMainMenuShowed = false;
    isGameStarted = false;
    Instance.reset();
}

// Looked up on each use and null when no network is installed, so callers check it before every
// operation.
eng::AdNetwork* AdsHandler::network() const {
    return engine().service<eng::AdNetwork>();
}

void AdsHandler::on_create() {
    if (Instance && Instance.get() != this) {
        // The flag makes on_start, on_update and on_destroy return early. Without it, the
        // duplicate's on_destroy would remove the scene hold that the first manager installed.
        duplicate_ = true;
        eng::log_info("ads: a second ads manager on '", node()->path(), "' removes itself");
        engine().destroy(node());
        return;
    }
    Instance = this;
    // The first child, if there is one, is taken as the cover whatever its name. It is hidden
    // right away, since a scene may have left it visible.
    cover_ = node()->child_count() > 0 ? node()->child(0) : build_cover(*node());
    if (eng::Node* c = cover_.get()) c->set_active(false);
    take_settings_ids();
}

// Ids set on the component win; the settings service fills just the empty ones, tier by tier. Runs
// in on_create so that the ids are in place before on_start makes the first requests.
void AdsHandler::take_settings_ids() {
    const AdsSettings* s = engine().service<AdsSettings>();
    if (!s) return;
    auto fill = [](std::string& field, const std::string& from) {
        if (field.empty()) field = from;
    };
    fill(bannerIdHigh, s->banner.high);
    fill(bannerIdMed, s->banner.medium);
    fill(bannerIdAll, s->banner.all);
    fill(intertitialIdHigh, s->interstitial.high);
    fill(intertitialIdMed, s->interstitial.medium);
    fill(intertitialIdAll, s->interstitial.all);
    fill(rewardedIdHigh, s->rewarded.high);
    fill(rewardedIdMed, s->rewarded.medium);
    fill(rewardedIdAll, s->rewarded.all);
}

void AdsHandler::on_start() {
    if (duplicate_) return;
    Instance = this;
    // Keeps the manager, its ads and its timers alive across scene changes.
    engine().make_persistent(node());
    if (eng::AdNetwork* net = network()) {
        net->initialize([] {});
    } else {
        eng::log_warn("ads: no ad network installed; every ad request is skipped");
    }
    // Preloads both kinds, since an ad has to be fetched before it can be shown. Comes after
    // initialize, and does nothing without a network.
    LoadInterstitialAds();
    LoadRewardedAds();
    link_game_services(engine());
    // Scene activation waits while this returns true. It captures the engine rather than this
    // manager, and on_destroy removes it.
    engine().set_scene_activation_hold([e = &engine()] { return ad_holds_scene(*e); });
    RemoteValues::Instance().iniliaze();
    call_later("PlayVoiceOvers", kFirstVoiceCheckSeconds, [this] { PlayVoiceOvers(); });
}

// A missing or negative stored value reads as 0, which means that no mission has been played.
int AdsHandler::missions_played(const eng::Prefs& prefs) {
    return std::max(0, prefs.get_int(kMissionsPlayedKey, 0));
}

// Uses unscaled time, so it advances while the game is paused. If the ad was last seen at 10.0,
// then at 10.4 this gives 0.4, still below the 0.6 that ad_holds_scene waits for.
double AdsHandler::seconds_since_cover() const {
    return time().unscaled_time - covered_at_;
}

void AdsHandler::note_mission_played() {
    eng::Prefs& prefs = saved::game_prefs(engine());
    const int played = missions_played(prefs);
    // The count stops at one million, so it cannot overflow however long the save is used.
    if (played < 1000000) prefs.set_int(kMissionsPlayedKey, played + 1);
}

void AdsHandler::on_update() {
    if (duplicate_) return;
    // Renewed on each covered frame, so after the ad goes it holds the time of the last covered
    // frame.
    if (ad_covers_screen(engine())) covered_at_ = time().unscaled_time;
    // A mission that started and then stopped (won, lost or left) has been played.
    if (mission_running_ && !isGameStarted) note_mission_played();
    // Saved after the comparison above, so the next frame can see the change from running to
    // stopped. One mission therefore counts once, however long the flag stays false.
    mission_running_ = isGameStarted;

    if (retired_.empty()) return;
    eng::AdNetwork* net = network();
    if (!net) return;
    const eng::AdDisplay shown = net->display();
    // Destroys each replaced ad and drops it from the list, except the one whose card is on
    // screen; that one is tried again next frame.
    std::erase_if(retired_, [&](eng::AdId id) {
        if (shown.card && shown.card->id == id) return false;
        net->destroy(id);
        return true;
    });
}

// The hold is removed before the network check, so it goes even when there is no network. Current
// and retired ads are destroyed, while the shared rewarded object just loses this manager's
// listener.
void AdsHandler::on_destroy() {
    if (duplicate_) return;
    engine().set_scene_activation_hold(nullptr);
    eng::AdNetwork* net = network();
    if (!net) return;
    for (eng::AdId id : {adBanner1, adBanner2, adBanner3, interstitialAd})
        if (id) net->destroy(id);
    for (eng::AdId id : retired_)
        net->destroy(id);
    if (reward_listener_) net->remove_listener(reward_listener_);
}

const std::string& AdsHandler::banner_id(AdTier tier) const {
    return tier == AdTier::High ? bannerIdHigh : tier == AdTier::Medium ? bannerIdMed : bannerIdAll;
}
const std::string& AdsHandler::interstitial_id(AdTier tier) const {
    return tier == AdTier::High     ? intertitialIdHigh
           : tier == AdTier::Medium ? intertitialIdMed
                                    : intertitialIdAll;
}
const std::string& AdsHandler::rewarded_id(AdTier tier) const {
    return tier == AdTier::High     ? rewardedIdHigh
           : tier == AdTier::Medium ? rewardedIdMed
                                    : rewardedIdAll;
}

// ---------------------------------------------------------------- banners

AdsHandler::Slot AdsHandler::slot(int n) {
    // Returns pointers to the members themselves, so writing through the slot changes the manager.
    // A number other than 1 or 2 selects the third slot.
    switch (n) {
    case 1:
        return {&adBanner1, &banner1Size, &banner1Position};
    case 2:
        return {&adBanner2, &banner2Size, &banner2Position};
    default:
        return {&adBanner3, &banner3Size, &banner3Position};
    }
}

// Replaces the banner in slot n with a new one and starts loading it. Size and position are stored
// in the slot first, because a fallback after a failure reads them back from there.
void AdsHandler::request_banner(int n, AdTier tier, eng::BannerSize size,
                                eng::AdPosition position) {
    eng::AdNetwork* net = network();
    if (!net) return;
    Slot s = slot(n);
    *s.size = size;
    *s.position = position;
    // The old banner goes before its id is overwritten; afterwards nothing here could name it.
    if (*s.ad) net->destroy(*s.ad);
    (void)AdRequestBuild();
    const eng::AdId id = net->create_banner(banner_id(tier), size, position);
    *s.ad = id;
    const std::string name = "Banner" + std::to_string(n) + tier_suffix(tier);
    // The callbacks may run long after this call, so they hold a handle and check it instead of
    // trusting this to be alive.
    const eng::Handle<AdsHandler> self(this);
    net->add_listener(id,
                      {.loaded = [name] { eng::log_info(name, " HandleAdLoaded event received."); },
                       .failed =
                           [self, n, tier, name](const std::string& message) {
                               eng::log_info(name, " Failed to load: ", message);
                               AdsHandler* me = self.get();
                               // High falls to Medium and Medium to All. A failure at All ends the
                               // chain.
                               if (!me || tier == AdTier::All) return; // the slot keeps it
                               Slot again = me->slot(n);
                               me->request_banner(n, next_tier(tier), *again.size, *again.position);
                           }});
    // Loading starts after the listener is attached, so an immediate result is not missed.
    net->load(id);
}

void AdsHandler::ShowBanner1(eng::BannerSize size, eng::AdPosition position) {
    if (eng::AdNetwork* net = network(); net && adBanner1) net->show(adBanner1);
    request_banner(1, AdTier::High, size, position);
}
void AdsHandler::ShowBanner2(eng::BannerSize size, eng::AdPosition position) {
    if (eng::AdNetwork* net = network(); net && adBanner2) net->show(adBanner2);
    request_banner(2, AdTier::High, size, position);
}
void AdsHandler::ShowBanner3(eng::BannerSize size, eng::AdPosition position) {
    if (eng::AdNetwork* net = network(); net && adBanner3) net->show(adBanner3);
    request_banner(3, AdTier::High, size, position);
}

// The plain Load calls begin at the high tier, which leaves two fallbacks.
void AdsHandler::LoadBanner1(eng::BannerSize s, eng::AdPosition p) {
    request_banner(1, AdTier::High, s, p);
}
void AdsHandler::LoadBanner2(eng::BannerSize s, eng::AdPosition p) {
    request_banner(2, AdTier::High, s, p);
}
void AdsHandler::LoadBanner3(eng::BannerSize s, eng::AdPosition p) {
    request_banner(3, AdTier::High, s, p);
}
// The A variants begin at the medium tier and have one fallback, All.
void AdsHandler::LoadBanner1A(eng::BannerSize s, eng::AdPosition p) {
    request_banner(1, AdTier::Medium, s, p);
}
void AdsHandler::ShowBanner2A(eng::BannerSize s, eng::AdPosition p) {
    request_banner(2, AdTier::Medium, s, p);
}
void AdsHandler::ShowBanner3A(eng::BannerSize s, eng::AdPosition p) {
    request_banner(3, AdTier::Medium, s, p);
}
// The B variants ask for All directly, so a failure is logged and not followed by another request.
void AdsHandler::LoadBanner1B(eng::BannerSize s, eng::AdPosition p) {
    request_banner(1, AdTier::All, s, p);
}
void AdsHandler::ShowBanner2B(eng::BannerSize s, eng::AdPosition p) {
    request_banner(2, AdTier::All, s, p);
}
void AdsHandler::ShowBanner3B(eng::BannerSize s, eng::AdPosition p) {
    request_banner(3, AdTier::All, s, p);
}

// Hiding keeps the banners and their ids in the slots, unlike destroying them.
void AdsHandler::HideBannerAds() {
    eng::AdNetwork* net = network();
    if (!net) return;
    for (eng::AdId id : {adBanner1, adBanner2, adBanner3})
        if (id) net->hide(id);
}

void AdsHandler::DestroyBanner(eng::AdId banner) {
    if (eng::AdNetwork* net = network(); net && banner) net->destroy(banner);
}

// ---------------------------------------------------------------- interstitial

void AdsHandler::retire(eng::AdId id) {
    eng::AdNetwork* net = network();
    if (!net || !id) return;
    // With its listeners gone, a late failure of the replaced ad cannot start another fallback
    // chain beside the new one.
    net->remove_listeners(id);
    retired_.push_back(id);
}

void AdsHandler::request_interstitial(AdTier tier) {
    eng::AdNetwork* net = network();
    if (!net) return;
    retire(interstitialAd); // it may still be on screen; destroyed once it is not
    (void)AdRequestBuild();
    const eng::AdId id = net->create_interstitial(interstitial_id(tier));
    // Stored before load, so that interstitial_failed finds the matching id even if the failure
    // comes back at once.
    interstitialAd = id;
    // Indexed by the tier's number, so the order must follow the enum: High, Medium, All.
    static const char* names[] = {"InterstitialHigh", "InterstitialMedium", "InterstitialAll"};
    const std::string name = names[static_cast<int>(tier)];
    const eng::Handle<AdsHandler> self(this);
    net->add_listener(id, {.loaded = [name] { eng::log_info(name, "AdLoaded event received."); },
                           .failed =
                               [self, id, tier](const std::string& message) {
                                   if (AdsHandler* me = self.get())
                                       me->interstitial_failed(id, tier, message);
                               }});
    net->load(id);
}

// Moves a failed interstitial to the next tier. The High ad is destroyed and a Medium one
// requested; if that fails too, All is tried, and a failure there stops the chain.
void AdsHandler::interstitial_failed(eng::AdId id, AdTier tier, const std::string& message) {
    static const char* names[] = {"InterstitialHigh", "InterstitialMedium", "InterstitialAll"};
    eng::log_info(names[static_cast<int>(tier)], " Failed to load: ", message);
    if (tier == AdTier::All) return;
    if (eng::AdNetwork* net = network()) net->destroy(id); // also unregisters its handlers
    // Cleared before the new request, because request_interstitial would otherwise retire an id
    // that was just destroyed. The comparison leaves a newer ad in place.
    if (interstitialAd == id) interstitialAd = {};
    request_interstitial(next_tier(tier));
}

void AdsHandler::LoadInterstitialAds() {
    request_interstitial(AdTier::High);
}
void AdsHandler::LoadInterstitialAdMedium() {
    request_interstitial(AdTier::Medium);
}
void AdsHandler::LoadInterstitialAdAll() {
    request_interstitial(AdTier::All);
}

void AdsHandler::ShowInterstitialAds() {
    if (isAdLoading) return;
    // The count goes from 0 to 1 when the first mission stops, in on_update, and interstitials are
    // let through from then on.
    if (missions_played(saved::game_prefs(engine())) == 0) {
        eng::log_info("ads: no interstitial before the first mission has been played");
        return;
    }
    if (eng::Node* c = cover_.get()) c->set_active(true);
    // The rest runs over time: the cover stays up for kCoverSeconds, then the sequence hides it
    // and shows the ad.
    start_sequence("HideLoadingAd", HideLoadingAd());
}

eng::Sequence AdsHandler::HideLoadingAd() {
    // Real time: the cover must lift while the game is frozen (consent dialog, pause).
    co_await eng::wait_real(kCoverSeconds);
    if (eng::Node* c = cover_.get()) c->set_active(false);
    // A failed tier clears the interstitial until the next one is created.
    if (eng::AdNetwork* net = network(); net && interstitialAd) net->show(interstitialAd);
    // Requests the next ad straight after showing this one. The shown ad moves to retired_ and is
    // kept until its card has left the screen.
    LoadInterstitialAds();
}

// ---------------------------------------------------------------- rewarded video

void AdsHandler::request_rewarded(AdTier tier) {
    eng::AdNetwork* net = network();
    if (!net) return;
    // The network hands out one rewarded object that is loaded again for each tier, so nothing is
    // created or destroyed here, unlike with interstitials.
    rewardAds = net->rewarded();
    // Exactly one tier's handlers on the shared object at any time.
    if (reward_listener_) net->remove_listener(reward_listener_);
    const eng::Handle<AdsHandler> self(this);
    reward_listener_ = net->add_listener(
        rewardAds, {.loaded =
                        [tier] {
                            // High has its own wording; Medium and All share the other line, so
                            // the log does not tell those two apart.
                            eng::log_info(tier == AdTier::High
                                              ? "HandleRewardHighBasedVideoLoaded event received."
                                              : "HandleRewardAllBasedVideoLoaded event received.");
                        },
                    .failed =
                        [self, tier](const std::string& message) {
                            if (AdsHandler* me = self.get()) me->rewarded_failed(tier, message);
                        },
                    .rewarded =
                        [self](const std::string& type, double amount) {
                            eng::log_info("HandleRewardBasedVideoRewarded event received for ",
                                          amount, " ", type);
                            if (AdsHandler* me = self.get()) me->RewardUser();
                        }});
    (void)AdRequestBuild();
    // The tier decides just the ad id; the object and the kind of handlers stay the same.
    net->load(rewardAds, rewarded_id(tier));
}

void AdsHandler::rewarded_failed(AdTier tier, const std::string& message) {
    eng::log_info(tier == AdTier::High
                      ? "HandleRewardHighBasedVideoFailedToLoad event received with message: "
                      : "HandleRewardAllBasedVideoFailedToLoad event received with message: ",
                  message);
    if (tier == AdTier::All) return;
    if (eng::AdNetwork* net = network(); net && reward_listener_)
        net->remove_listener(reward_listener_);
    // Zeroed so that request_rewarded does not remove the same listener a second time.
    reward_listener_ = 0;
    rewardAds = {};
    request_rewarded(next_tier(tier));
}

void AdsHandler::LoadRewardedAds() {
    request_rewarded(AdTier::High);
}
void AdsHandler::LoadRewardedAdMedium() {
    request_rewarded(AdTier::Medium);
}
void AdsHandler::LoadRewardedAdAll() {
    request_rewarded(AdTier::All);
}

void AdsHandler::ShowRewardedAds() {
    if (eng::AdNetwork* net = network(); net && rewardAds) net->show(rewardAds);
    // This swaps the listener while the video may still be playing. The new one carries the same
    // rewarded handler, so watching to the end still leads to RewardUser.
    LoadRewardedAds();
}

// Called by the rewarded handler, not when a video is merely shown or closed.
void AdsHandler::RewardUser() {
    if (!rewardUserAfterVideoWatch) {
        // Nothing is paid without a stored reward; say so rather than claim a payment.
        eng::log_info(
            "ads: rewarded video watched to the end; no reward was stored, nothing granted");
        return;
    }
    rewardUserAfterVideoWatch();
    eng::log_info("Wow Rewarded to player successfully!");
}

// ---------------------------------------------------------------- voice-over timer

void AdsHandler::PlayVoiceOvers() {
    // May be null; the timer keeps running regardless, so voices start once a sound manager
    // exists.
    SoundManagerTerrorist* voices = SoundManagerTerrorist::Instance.get();
    if (isGameStarted) {
        if (voices) voices->PlaySFXSound(true);
        PlayRandomVoices();
    } else if (voices) {
        voices->PlaySFXSound(false);
    }
    // Schedules itself again on both paths, so on_start has to start it just once. A second start
    // would add a parallel chain of checks.
    call_later("PlayVoiceOvers", kVoiceCheckEverySeconds, [this] { PlayVoiceOvers(); });
}

void AdsHandler::PlayRandomVoices() {
    // The default case takes 6 and whatever the other cases do not name, so every draw plays a
    // voice when a sound manager exists.
    const int n = engine().random().range_int(1, 7);
    SoundManagerTerrorist* v = SoundManagerTerrorist::Instance.get();
    if (!v) return;
    switch (n) {
    case 1:
        v->PlayVoice1();
        break;
    case 2:
        v->PlayVoice2();
        break;
    case 3:
        v->PlayVoice3();
        break;
    case 4:
        v->PlayVoice4();
        break;
    case 5:
        v->PlayVoice5();
        break;
    default:
        v->PlayVoice6();
        break;
    }
}
