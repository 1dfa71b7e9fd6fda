// CustomAnalytics: the game's analytics calls turned into events of the local analytics store
// (a SQLite file in the data directory, printed by `sniper-sim --analytics`).
//
// All static and fire-and-forget. Event names are the game's own: design events by name,
// "earn_virtual_currency" with one integer parameter named after the currency,
// "item_updrade" with one text parameter. Level events use the level name as the event name
// (the empty name when absent). Spending sends nothing. Without a store linked (a tool or a
// test without game services) the calls only log.
//
//   CustomAnalytics::logDesignEvent("PlayLoading");
#pragma once

#include <cstdint>
#include <string>

namespace eng {
class Analytics;
}

class CustomAnalytics {
public:
    static void logDesignEvent(const std::string& eventName);
    static void logLevelStarted(const std::string& levelNo = "");
    static void logLevelFailed(const std::string& levelNo = "");
    static void logLevelCompleted(const std::string& levelNo = "");
    static void earn_virtual_currency(const std::string& currency, int64_t amount);
    static void upgrade_item(const std::string& name, const std::string& details);
    static void spent_virtual_currency(const std::string& currency, int64_t amount);

    // --- plumbing: set by the game-services link ---
    static void attach(eng::Analytics* sink);
    static void detach(const eng::Analytics* sink);
    static eng::Analytics* sink();
};
