#include "engine/core/component.h"

#include "engine/core/engine.h"

namespace eng {

Component::~Component() = default;

Engine& Component::engine() const { return node_->engine(); }
const Time& Component::time() const { return engine().time(); }

bool Component::is_active_and_enabled() const {
    return enabled_ && !destroyed_ && node_ && node_->active_in_hierarchy();
}

void Component::set_enabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (node_) engine().component_enabled_changed(*this);
}

void Component::start_sequence(std::string name, Sequence seq) {
    engine().start_sequence(*this, std::move(name), std::move(seq));
}
void Component::stop_sequence(std::string_view name) { engine().stop_sequences(*this, name, false); }
void Component::stop_all_sequences() { engine().stop_sequences(*this, {}, true); }
bool Component::is_running(std::string_view name) const {
    return engine().sequence_running(*this, name);
}

void Component::call_later(std::string name, double seconds, std::function<void()> fn, bool real_time) {
    engine().add_delayed(*this, std::move(name), seconds, std::move(fn), real_time);
}
void Component::cancel_delayed() { engine().cancel_delayed(*this, {}, true); }
void Component::cancel_delayed(std::string_view name) { engine().cancel_delayed(*this, name, false); }
bool Component::is_delayed(std::string_view name) const { return engine().has_delayed(*this, name); }

void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log_error("timed sequence ended by an exception: ", e.what());
    } catch (...) {
        log_error("timed sequence ended by an unknown exception");
    }
}

} // namespace eng
