// The mission module's few touches of the render components, kept in one file: the UI and
// render headers both declare an `eng::Image`, so no file includes both.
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
