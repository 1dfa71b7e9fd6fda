/*
 * Switches one object between its normal and see-through look by comparing a global flag with two
 * latches at each update, so the collider and material work is done once per change and not in
 * every frame.
 */
#include "game/mission/TargetRenderer.h"

#include "engine/core/engine.h"
#include "engine/render/components.h"
#include "game/mission/render_bridge.h"
#include "game/state/constants.h"

void TargetRenderer::on_start() {
    r = node()->get_component<eng::MeshRenderer>();
}

// hide means the see-through look is still to be applied, nothide the normal one. Both are true by
// default, so the first update applies whichever look the flag asks for. A missing renderer or
// sample skips only the material; the colliders still switch.
void TargetRenderer::on_update() {
    eng::MeshRenderer* mine = r.get();
    if (Constants::transparent && hide) {
        hide = false;
        render_bridge::set_colliders_enabled(node(), false);
        if (mine && outlineMaterial) render_bridge::copy_material(outlineMaterial->node(), node());
        nothide = true;
    }
    if (!Constants::transparent && nothide) {
        hide = true;
        nothide = false;
        render_bridge::set_colliders_enabled(node(), true);
        if (mine && normalMaterial) render_bridge::copy_material(normalMaterial->node(), node());
    }
}

void TargetRenderer::register_type(eng::TypeRegistry& reg) {
    reg.add<TargetRenderer>("TargetRenderer")
        .field("r", &TargetRenderer::r)
        .field("s", &TargetRenderer::s)
        .field("outlineMaterial", &TargetRenderer::outlineMaterial)
        .field("normalMaterial", &TargetRenderer::normalMaterial)
        .field("hide", &TargetRenderer::hide)
        .field("nothide", &TargetRenderer::nothide);
}
