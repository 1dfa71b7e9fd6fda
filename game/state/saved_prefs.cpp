#include "game/state/saved_prefs.h"

#include "engine/core/engine.h"
#include "engine/prefs/memory_prefs.h"
#include "game/state/constants.h"

namespace saved {

eng::Prefs& game_prefs(eng::Engine& engine) {
    if (eng::Prefs* p = engine.service<eng::Prefs>()) return *p;
    static eng::MemoryPrefs fallback;
    static bool warned = false;
    if (!warned) {
        warned = true;
        eng::log_warn("prefs: no store installed; using an in-memory one for this run");
    }
    return fallback;
}

void create_coins_if_missing(eng::Prefs& p) {
    if (!p.has_key(Constants::totalCoins)) p.set_int(Constants::totalCoins, 0);
}

void create_sound_switches_if_missing(eng::Prefs& p) {
    if (!p.has_key(Constants::soundPref)) {
        p.set_int(Constants::soundPref, 1);
        p.set_int(Constants::musicPref, 1);
    }
}

void create_unlock_counter_if_missing(eng::Prefs& p) {
    if (!p.has_key(Constants::lastLevelUnlock)) p.set_int(Constants::lastLevelUnlock, kFirstRunUnlocked);
}

void create_weapon_keys_if_missing(eng::Prefs& p) {
    if (p.has_key(Constants::gun0)) return;
    for (const std::string* key : {&Constants::gun0, &Constants::gun1, &Constants::gun2, &Constants::gun3,
                                   &Constants::Rifles0, &Constants::Rifles1, &Constants::Rifles2,
                                   &Constants::Rifles3})
        p.set_int(*key, 1);
}

void create_language_if_missing(eng::Prefs& p) {
    if (!p.has_key(Language)) p.set_string(Language, "English");
}

int read_unlock_counter(const eng::Prefs& p) {
    return p.get_int(Constants::lastLevelUnlock, kFirstRunUnlocked);
}

bool sound_on(const eng::Prefs& p) { return p.get_int(Constants::soundPref) == 1; }
bool music_on(const eng::Prefs& p) { return p.get_int(Constants::musicPref) == 1; }

} // namespace saved
