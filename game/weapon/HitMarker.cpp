/*
 * Runs the marker as a restartable timer: Show stamps the unscaled time and turns the node on, and
 * on_update turns it off once that stamp is showSeconds old. A file-local handle holds the
 * instance that callers reach through current().
 */
#include "game/weapon/HitMarker.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "game/player/rig_sound.h"

namespace {
// The marker that answers the weapon now.
eng::Handle<HitMarker> g_current;
} // namespace

void HitMarker::on_create() {
    g_current = this;
    if (eng::Node* n = marker.get()) n->set_active(false);
}

void HitMarker::on_destroy() {
    // Every marker's sound source goes with it, the one that answers now or an older one.
    rig_sound::release(engine(), source_);
    if (g_current.get() == this) g_current.reset();
}

HitMarker* HitMarker::current() {
    return g_current.get();
}

void HitMarker::Show() {
    const double now = time().unscaled_time;
    shown_at_ = now;
    ++shown_;
    if (eng::Node* n = marker.get()) n->set_active(true);
    // The gap counts from the last sound played, not from the last hit. With a gap of 0.1 s, hits
    // at 0, 0.06 and 0.12 s sound at 0 and 0.12.
    if (now - sounded_at_ >= soundGapSeconds) {
        sounded_at_ = now;
        rig_sound::play(engine(), source_, sound);
    }
}

bool HitMarker::showing() const {
    const eng::Node* n = marker.get();
    return n && n->active_self();
}

void HitMarker::on_update() {
    if (time().unscaled_time - shown_at_ < showSeconds) return;
    if (eng::Node* n = marker.get(); n && n->active_self()) n->set_active(false);
}

void HitMarker::register_type(eng::TypeRegistry& reg) {
    reg.add<HitMarker>("HitMarker")
        .field("marker", &HitMarker::marker)
        .field("sound", &HitMarker::sound)
        .field("showSeconds", &HitMarker::showSeconds)
        .field("soundGapSeconds", &HitMarker::soundGapSeconds)
        .op("Show", &HitMarker::Show);
}
