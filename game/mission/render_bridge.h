// The mission module's few touches of the render and collider components (renderer check,
// material copy, the night sky, colliders of the see-through view), kept in one file so the
// screen and the level code read the same whatever the render components' internals are.
#pragma once

namespace eng {
class Engine;
class Node;
} // namespace eng

namespace render_bridge {

bool has_renderer(const eng::Node* node);
// `to` takes the material of `from`'s MeshRenderer (shading, texture, colours). No-op when
// either has none.
void copy_material(const eng::Node* from, eng::Node* to);
// The scene's environment takes the night sky of `night` (a node with a SceneEnvironment),
// or just switches to its night sky when there is no sample.
void use_night_sky(eng::Engine& engine, const eng::Node* night);
// Box and mesh colliders of the node on or off (the see-through view).
void set_colliders_enabled(eng::Node* node, bool on);

} // namespace render_bridge
