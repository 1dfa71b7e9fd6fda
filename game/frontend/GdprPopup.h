// GdprPopup: the data-consent dialog shown before play.
//
// Until the player has accepted once, its start freezes the game (time scale 0) and shows the
// consent panel over everything; accepting stores 1 under "GDPR_PREF", unfreezes and never
// asks again; leaving stores 0 and quits, so the next start asks again. Any stored value other
// than 0 counts as accepted. The withdraw panel only informs. The consent gates nothing else.
//
// Put it after the menu controller in the scene: the controller's own start sets the time scale
// to 1, and the dialog's start must come last to hold the game.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <string>

namespace eng {
class Node;
class TypeRegistry;
} // namespace eng

class GdprPopup : public eng::Component {
public:
    static constexpr const char* GDPR_PREFS_KEY = "GDPR_PREF";

    eng::Handle<eng::Node> gdprPanel;
    eng::Handle<eng::Node> withdrawPanel;
    // Empty: settings.json "app" "privacy_policy_url".
    std::string privacyPolicyLink;

    void on_start() override;

    void OnClick_AcceptAndContinue();
    void OnClick_LeaveGame();
    void OnClick_WithdrawConcent();
    void Onclick_PrivacyPolicy();

    static void register_type(eng::TypeRegistry& reg);

private:
    void hide_panels();
};
