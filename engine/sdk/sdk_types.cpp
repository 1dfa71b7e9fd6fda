/*
 * Binds text names to members of PathFollower, MinimapMarker and TextTween in a TypeRegistry, so
 * that data and operations can be reached by name. One call describes all three types, and each
 * chained call adds one field or operation to the type being described. Nothing is kept here: the
 * result lives in the registry passed in.
 */
#include "engine/sdk/sdk_types.h"

#include "engine/core/node.h"
#include "engine/core/registry.h"
#include "engine/sdk/minimap.h"
#include "engine/sdk/path_follower.h"
#include "engine/sdk/tween.h"

namespace eng {

void register_sdk_types(TypeRegistry& reg) {
    reg.add<PathFollower>("PathFollower")
        .field("waypoints", &PathFollower::waypoints)
        .field("path", &PathFollower::path)
        .field("speed", &PathFollower::speed)
        .field("loop", &PathFollower::loop, {"once", "loop", "pingpong"})
        .field("orient", &PathFollower::orient, {"none", "full", "yaw"})
        .field("closed_loop", &PathFollower::closed_loop)
        .field("auto_start", &PathFollower::auto_start)
        .op("start_move", &PathFollower::start_move)
        .op("pause", [](PathFollower& p) { p.pause(); }) // until resumed
        .op("resume", &PathFollower::resume)
        .op("stop", &PathFollower::stop)
        .op("change_speed", &PathFollower::change_speed);
    reg.add<MinimapMarker>("MinimapMarker").field("icon", &MinimapMarker::icon);
    // The name lists follow the declaration order of TweenProperty, TweenStyle and Ease in tween.h
    // ("in_cubic" is fifth in both places), so change an enum and its list together.
    reg.add<TextTween>("TextTween")
        .field("property", &TextTween::property, {"scale", "color", "alpha"})
        .field("style", &TextTween::style, {"once", "loop", "pingpong", "punch"})
        .field("from", &TextTween::from)
        .field("to", &TextTween::to)
        .field("duration", &TextTween::duration)
        .field("delay", &TextTween::delay)
        .field("ease", &TextTween::ease,
               {"linear", "in_quad", "out_quad", "in_out_quad", "in_cubic", "out_cubic",
                "in_out_cubic", "in_out_sine", "out_back", "out_bounce"})
        .field("loops", &TextTween::loops)
        .field("vibrato", &TextTween::vibrato)
        .field("real_time", &TextTween::real_time)
        .op("play", &TextTween::play)
        .op("stop", &TextTween::stop);
}

} // namespace eng
