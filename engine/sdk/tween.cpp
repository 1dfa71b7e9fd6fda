/*
 * Computes animated scale, colour and alpha from a base set and a list of timed tweens. Playing,
 * stopping, changing the base and advancing time all end in `recompute`, which rebuilds the whole
 * value set from the base and each tween's elapsed time, so no error builds up between frames.
 * TextTween wraps one tweener: its start and activation hooks enable it and play, and its update
 * hook feeds it frame time.
 */
#include "engine/sdk/tween.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

float ease_value(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float pi = std::numbers::pi_v<float>;
    switch (e) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InOutSine:
        return -(std::cos(pi * t) - 1) / 2;
    // At t = 0 the terms are 1 - c3 + c1, which is 0 because c3 is c1 + 1; at t = 1 both powers
    // vanish and leave 1.
    case Ease::OutBack: {
        constexpr float c1 = 1.70158f, c3 = c1 + 1;
        return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    }
    case Ease::OutBounce: {
        constexpr float n = 7.5625f, d = 2.75f;
        if (t < 1 / d) return n * t * t;
        // `top` is the lowest value of its arc, reached at the centre. Neighbouring arcs meet at
        // 1: at t = 2/d the second gives 7.5625 * (0.5/2.75)^2 + 0.75 = 1.
        auto arc = [&](float centre, float top) {
            const float u = t - centre / d;
            return n * u * u + top;
        };
        if (t < 2 / d) return arc(1.5f, 0.75f);
        if (t < 2.5f / d) return arc(2.25f, 0.9375f);
        return arc(2.625f, 0.984375f);
    }
    }
    return t;
}

TweenId ValueTweener::play(const TweenDesc& d) {
    if (!enabled_) {
        log_debug("tween: play refused while switched off");
        return 0;
    }
    // Written as !(x > 0) so that NaN is refused too; `recompute` divides by the duration.
    if (!(d.duration > 0) || !std::isfinite(d.duration) || !std::isfinite(d.delay)) {
        log_warn("tween: duration must be a positive number of seconds, got ", d.duration);
        return 0;
    }
    // A new tween on a property replaces the one running on it.
    std::erase_if(tweens_, [&](const Running& r) { return r.desc.property == d.property; });
    tweens_.push_back({next_id_, d, 0});
    // Applies the first value at once, without waiting for an update. During a delay the tween
    // already shows `from`, or the base for a punch.
    recompute();
    return next_id_++;
}

void ValueTweener::stop(TweenId id) {
    std::erase_if(tweens_, [&](const Running& r) { return r.id == id; });
    recompute();
}

void ValueTweener::stop_all() {
    tweens_.clear();
    recompute();
}

bool ValueTweener::playing() const {
    return std::any_of(tweens_.begin(), tweens_.end(), [](const Running& r) { return !r.done; });
}

bool ValueTweener::playing(TweenId id) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Running& r) { return r.id == id && !r.done; });
}

void ValueTweener::set_enabled(bool on) {
    enabled_ = on;
    if (!on) stop_all();
}

void ValueTweener::set_base(const TweenValues& base) {
    base_ = base;
    recompute();
}

void ValueTweener::update(float dt) {
    // A zero step changes nothing, so tweens hold their values while the caller's clock stands
    // still.
    if (!enabled_ || !(dt > 0) || !std::isfinite(dt)) return;
    for (Running& r : tweens_)
        r.time += dt;
    recompute();
    // Finished tweens keep their last value (a Once tween stays at `to`) until stopped.
    for (Running& r : tweens_) {
        // Must match the pass count in `recompute`. Three loops of 0.5 s after a 1 s delay are
        // done at time 2.5; a negative count never finishes.
        const int passes = r.desc.style == TweenStyle::Once ? 1 : r.desc.loops;
        r.done = passes >= 0 && r.time - r.desc.delay >= passes * r.desc.duration;
    }
}

void ValueTweener::recompute() {
    TweenValues v = base_;
    for (const Running& r : tweens_) {
        const TweenDesc& d = r.desc;
        const float t = std::max(0.0f, r.time - d.delay);
        const int passes = d.style == TweenStyle::Once ? 1 : d.loops;
        const float total = passes >= 0 ? passes * d.duration : INFINITY;
        const float clamped = std::min(t, total);
        // With a duration of 0.5, t = 1.3 gives 2.6: pass 2, counted from 0, and f = 0.6.
        int pass = static_cast<int>(clamped / d.duration);
        float f = clamped / d.duration - static_cast<float>(pass);
        // Without this the end would read as the start of another pass (f = 0), and a Once tween
        // would jump back to `from`.
        if (passes >= 0 && clamped >= total) { // ended exactly at the end of the last pass
            pass = passes - 1;
            f = 1;
        }
        Vec4 base4{0}, value{0};
        switch (d.property) {
        case TweenProperty::Scale:
            base4 = Vec4(base_.scale, 0);
            break;
        case TweenProperty::Color:
            base4 = {base_.color.r, base_.color.g, base_.color.b, base_.color.a};
            break;
        case TweenProperty::Alpha:
            base4 = Vec4(base_.alpha);
            break;
        }
        if (d.style == TweenStyle::Punch) {
            constexpr float two_pi = 2 * std::numbers::pi_v<float>;
            // The sine swings `vibrato` times per pass while the second factor shrinks it to
            // nothing. With vibrato 4, linear easing and f = 1/16, the shake is 1 * 0.9375. `from`
            // plays no part.
            const float shake = std::sin(f * d.vibrato * two_pi) * (1 - ease_value(d.ease, f));
            value = base4 + d.to * (f >= 1 ? 0.0f : shake);
        } else {
            // Odd passes run backwards: f = 0.6 is eased as 0.4, so two ping-pong loops finish on
            // `from`.
            const bool back = d.style == TweenStyle::PingPong && pass % 2 == 1;
            const float e = ease_value(d.ease, back ? 1 - f : f);
            value = d.from + (d.to - d.from) * e;
        }
        switch (d.property) {
        case TweenProperty::Scale:
            v.scale = Vec3(value);
            break;
        case TweenProperty::Color:
            v.color = {value.x, value.y, value.z, value.w};
            break;
        case TweenProperty::Alpha:
            v.alpha = value.x;
            break;
        }
    }
    values_ = v;
}

// --- TextTween ---

void TextTween::play() {
    // The base goes in first because a punch swings around it. The fields are copied here, so
    // later edits take effect at the next play.
    tweener_.set_base(base);
    tweener_.play({.property = property,
                   .style = style,
                   .from = from,
                   .to = to,
                   .duration = duration,
                   .delay = delay,
                   .ease = ease,
                   .loops = loops,
                   .vibrato = vibrato});
}

void TextTween::stop() {
    tweener_.stop_all();
}

void TextTween::on_start() {
    // Enabling must come before `play`, which the tweener refuses while switched off.
    tweener_.set_enabled(true);
    play();
}

void TextTween::on_activate() {
    if (!started()) return; // on_start plays, once the content has set the fields
    tweener_.set_enabled(true);
    play();
}

void TextTween::on_deactivate() {
    tweener_.set_enabled(false);
}

void TextTween::on_update() {
    const Time& t = time();
    // `real_time` is read every frame, so it can be switched in the middle of a tween.
    tweener_.update(real_time ? t.unscaled_delta : t.delta);
}

} // namespace eng
