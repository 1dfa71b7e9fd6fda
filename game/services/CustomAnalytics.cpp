/*
 * Passes the game's static analytics calls to one process-wide sink pointer that is borrowed,
 * never owned. Each sending call goes through store(), which returns null while nothing is
 * attached, so callers test it and drop the event.
 */
#include "game/services/CustomAnalytics.h"

#include "engine/core/log.h"
#include "engine/sdk/analytics.h"

namespace {
eng::Analytics* g_sink = nullptr;
// Keeps the warning to one per gap: set by the first call without a sink, cleared only by attach.
bool g_warned = false;

eng::Analytics* store() {
    if (!g_sink && !g_warned) {
        g_warned = true;
        eng::log_warn("analytics: no store linked; events are logged only");
    }
    return g_sink;
}

void level_event(const std::string& levelNo) {
    if (eng::Analytics* a = store()) a->log_event(levelNo);
}
} // namespace

void CustomAnalytics::attach(eng::Analytics* sink) {
    g_sink = sink;
    g_warned = false;
}

void CustomAnalytics::detach(const eng::Analytics* sink) {
    // Clears only its own sink: if a second engine has attached since, the first one's late detach
    // leaves the newer sink working.
    if (g_sink == sink) g_sink = nullptr;
}

eng::Analytics* CustomAnalytics::sink() {
    return g_sink;
}

void CustomAnalytics::logDesignEvent(const std::string& eventName) {
    if (eng::Analytics* a = store()) a->log_event(eventName);
    eng::log_info("EventLoged - ", eventName);
}

void CustomAnalytics::logLevelStarted(const std::string& levelNo) {
    level_event(levelNo);
}
void CustomAnalytics::logLevelFailed(const std::string& levelNo) {
    level_event(levelNo);
}
void CustomAnalytics::logLevelCompleted(const std::string& levelNo) {
    level_event(levelNo);
}

void CustomAnalytics::earn_virtual_currency(const std::string& currency, int64_t amount) {
    if (eng::Analytics* a = store()) a->log_event("earn_virtual_currency", currency, amount);
}

void CustomAnalytics::upgrade_item(const std::string& name, const std::string& details) {
    if (eng::Analytics* a = store()) a->log_event("item_updrade", name, details);
}

void CustomAnalytics::spent_virtual_currency(const std::string&, int64_t) {}
