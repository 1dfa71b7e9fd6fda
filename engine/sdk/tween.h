// Value tween: punches and loops of scale, colour and alpha over time, with easing.
//
// What it does: a ValueTweener holds a target value set (scale, colour, alpha) with its base
// values and runs tweens on it: once, looping, ping-pong, or a punch (a decaying shake around
// the base). `values()` is what a renderer or UI applies. Switching it off stops every tween
// and puts the base values back. The TextTween component runs one tween on a UI text's value
// set (the UI reads `values()` while the component is active and enabled).
// What it does not do: know about any widget, node or material.
//
//   ValueTweener t({.scale = Vec3(1)});
//   t.play({.property = TweenProperty::Scale, .style = TweenStyle::PingPong,
//           .from = Vec4(1), .to = Vec4(1.2f), .duration = 0.5f, .ease = Ease::InOutSine});
//   t.update(dt_seconds);   label.scale = t.values().scale;
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <vector>

namespace eng {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InOutSine,
    OutBack,
    OutBounce
};
enum class TweenProperty { Scale, Color, Alpha };
enum class TweenStyle { Once, Loop, PingPong, Punch };

// Eased progress for t in [0, 1]; 0 maps to 0 and 1 to 1 (OutBack overshoots between).
float ease_value(Ease ease, float t);

struct TweenValues {
    Vec3 scale{1};
    Color color{};
    float alpha = 1;
};

struct TweenDesc {
    TweenProperty property = TweenProperty::Scale;
    TweenStyle style = TweenStyle::PingPong;
    // Scale uses xyz, Color rgba, Alpha x. For Punch, `to` is the amplitude around the base.
    Vec4 from{1}, to{1};
    float duration = 1; // seconds per pass (a ping-pong cycle is two passes)
    float delay = 0;    // seconds before the first pass
    Ease ease = Ease::Linear;
    int loops = -1;    // passes for Loop / PingPong / Punch; -1 forever (Once: one pass)
    float vibrato = 4; // punch oscillations per pass
};

using TweenId = uint32_t;

class ValueTweener {
public:
    explicit ValueTweener(TweenValues base = {}) : base_(base), values_(base) {}

    TweenId play(const TweenDesc& desc); // 0 for a refused desc (logged)
    void stop(TweenId id);               // that tween's property goes back to its base
    void stop_all();
    bool playing() const; // any tween still running
    bool playing(TweenId id) const;

    // Off: every tween stops and the base values come back; plays are refused until on.
    void set_enabled(bool on);
    bool enabled() const { return enabled_; }

    void update(float dt_seconds);
    const TweenValues& values() const { return values_; }
    const TweenValues& base() const { return base_; }
    void set_base(const TweenValues& base);

private:
    struct Running {
        TweenId id;
        TweenDesc desc;
        float time = 0; // seconds since play, the delay included
        bool done = false;
    };
    void recompute();
    TweenValues base_, values_;
    std::vector<Running> tweens_;
    TweenId next_id_ = 1;
    bool enabled_ = true;
};

// One tween on a text's value set. Enabling starts it from the beginning; disabling stops it.
class TextTween : public Component {
public:
    TweenProperty property = TweenProperty::Scale;
    TweenStyle style = TweenStyle::PingPong;
    Vec4 from{1}, to{1.15f, 1.15f, 1.15f, 1};
    float duration = 0.6f;
    float delay = 0;
    Ease ease = Ease::InOutSine;
    int loops = -1;
    float vibrato = 4;
    bool real_time = true; // menus tween while the game is paused
    TweenValues base;      // the text's own values when nothing plays

    const TweenValues& values() const { return tweener_.values(); }
    bool playing() const { return tweener_.playing(); }
    void play();
    void stop();

    void on_start() override;
    void on_activate() override;
    void on_deactivate() override;
    void on_update() override;

private:
    ValueTweener tweener_;
};

} // namespace eng
