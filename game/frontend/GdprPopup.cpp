/*
 * Uses one stored integer to decide at start whether the game runs or waits behind the consent
 * panel. The button operations then either store the consent and let time run again, or clear it
 * and quit.
 */
#include "game/frontend/GdprPopup.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "game/frontend/MenuHooks.h"
#include "game/state/saved_prefs.h"

void GdprPopup::hide_panels() {
    if (eng::Node* p = gdprPanel.get()) p->set_active(false);
    if (eng::Node* p = withdrawPanel.get()) p->set_active(false);
}

// Time is set running first, so the early return for a player who already accepted leaves the game
// unfrozen. A missing key reads as 0 and therefore asks.
void GdprPopup::on_start() {
    engine().set_time_scale(1);
    if (saved::game_prefs(engine()).get_int(GDPR_PREFS_KEY, 0) != 0) {
        hide_panels();
        return;
    }
    engine().set_time_scale(0);
    if (eng::Node* p = gdprPanel.get()) p->set_active(true);
}

// Undoes both effects of on_start, the zero time scale and the visible panel; skipping the first
// would leave the game frozen behind a closed dialog.
void GdprPopup::OnClick_AcceptAndContinue() {
    engine().set_time_scale(1);
    saved::game_prefs(engine()).set_int(GDPR_PREFS_KEY, 1);
    hide_panels();
}

void GdprPopup::OnClick_LeaveGame() {
    saved::game_prefs(engine()).set_int(GDPR_PREFS_KEY, 0);
    engine().quit();
}

void GdprPopup::OnClick_WithdrawConcent() {
    if (eng::Node* p = withdrawPanel.get()) p->set_active(true);
}

void GdprPopup::Onclick_PrivacyPolicy() {
    menu::open_link(engine(), privacyPolicyLink.empty()
                                  ? menu::app_setting(engine(), "privacy_policy_url")
                                  : privacyPolicyLink);
}

void GdprPopup::register_type(eng::TypeRegistry& reg) {
    reg.add<GdprPopup>("GdprPopup")
        .field("gdprPanel", &GdprPopup::gdprPanel)
        .field("withdrawPanel", &GdprPopup::withdrawPanel)
        .field("privacyPolicyLink", &GdprPopup::privacyPolicyLink)
        .op("OnClick_AcceptAndContinue", &GdprPopup::OnClick_AcceptAndContinue)
        .op("OnClick_LeaveGame", &GdprPopup::OnClick_LeaveGame)
        .op("OnClick_WithdrawConcent", &GdprPopup::OnClick_WithdrawConcent)
        .op("Onclick_PrivacyPolicy", &GdprPopup::Onclick_PrivacyPolicy);
}
