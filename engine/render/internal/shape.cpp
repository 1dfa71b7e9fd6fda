/*
 * Reduces a mesh renderer's fields to two plain values, a shape and a material description, and
 * gives each a 64-bit key. make_shape then turns the shape into vertices. Key and builder have to
 * agree: a field make_shape reads for a kind must also be hashed for that kind, or two different
 * meshes would get one key.
 */
#include "engine/render/internal/shape.h"

#include "engine/render/internal/fingerprint.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace eng::detail {

using Hasher = Fingerprint;

Shape shape_of(const MeshRenderer& r) {
    // Filled by position, so the order must follow the members of Shape; radius and height are
    // both floats and would swap without a compile error.
    return {r.mesh,  r.size,         r.radius, r.height, r.segments,
            r.rings, r.subdivisions, r.axis,   r.center};
}

uint64_t shape_hash(const Shape& r) {
    Hasher h;
    h.add(r.mesh);
    switch (r.mesh) {
    case MeshRenderer::Kind::Box:
        h.add(r.size);
        break;
    case MeshRenderer::Kind::Sphere:
        // Counts are hashed as given, before make_shape clamps them: spheres with segments 1 and 3
        // build the same mesh under two keys.
        h.add(r.radius).add(r.segments).add(r.rings);
        break;
    case MeshRenderer::Kind::Capsule:
        h.add(r.radius).add(r.height).add(r.segments).add(r.rings).add(r.axis);
        break;
    case MeshRenderer::Kind::Cylinder:
    case MeshRenderer::Kind::Cone:
        h.add(r.radius).add(r.height).add(r.segments).add(r.axis);
        break;
    case MeshRenderer::Kind::Plane:
        h.add(r.size.x).add(r.size.z).add(r.subdivisions);
        break;
    case MeshRenderer::Kind::Terrain:
        break;
    }
    return h.add(r.center).h;
}

MaterialDesc material_of(const MeshRenderer& r) {
    MaterialDesc d;
    d.shading = r.shading;
    d.color = r.color;
    d.tint = r.tint;
    d.emission = r.emission;
    d.texture = r.texture;
    d.texture_scale = r.texture_scale;
    d.double_sided = r.double_sided;
    d.receive_shadows = r.receive_shadows;
    return d;
}

// The name is left out, so descriptions that differ only in name get the same key.
uint64_t material_hash(const MaterialDesc& d) {
    return Hasher{}
        .add(d.shading)
        .add(d.color)
        .add(d.tint)
        .add(d.emission)
        .add(d.texture)
        .add(d.texture_scale)
        .add(d.double_sided)
        .add(d.receive_shadows)
        .add(d.outline_width)
        .h;
}

MeshData make_shape(const Shape& r) {
    using K = MeshRenderer::Kind;
    const int seg = std::clamp(r.segments, 3, 128);
    MeshData m;
    switch (r.mesh) {
    case K::Box:
        m = make_box({.size = glm::max(r.size, Vec3(0))});
        break;
    case K::Sphere:
        m = make_sphere({.radius = r.radius, .segments = seg, .rings = std::clamp(r.rings, 2, 64)});
        break;
    case K::Capsule:
        m = make_capsule({.radius = r.radius,
                          .height = r.height,
                          .segments = seg,
                          .cap_rings = std::clamp(r.rings, 1, 32)});
        break;
    case K::Cylinder:
        m = make_cylinder({.radius = r.radius, .height = r.height, .segments = seg});
        break;
    case K::Cone:
        m = make_cone({.radius = r.radius, .height = r.height, .segments = seg});
        break;
    case K::Plane:
        m = make_plane(
            {.size = {r.size.x, r.size.z}, .subdivisions = std::clamp(r.subdivisions, 1, 256)});
        break;
    case K::Terrain:
        return {};
    }
    // glm::rotate multiplies on the right, so vertices are turned about the origin first and then
    // moved; the centre itself is not rotated.
    Mat4 t = glm::translate(Mat4(1), r.center);
    const bool along = r.mesh == K::Capsule || r.mesh == K::Cylinder || r.mesh == K::Cone;
    if (along && r.axis == RenderAxis::X) t = glm::rotate(t, glm::radians(-90.0f), kForward);
    if (along && r.axis == RenderAxis::Z) t = glm::rotate(t, glm::radians(90.0f), kRight);
    // With no offset and no turn the matrix is exactly the identity, and the mesh is returned
    // without the extra copy.
    if (t != Mat4(1)) {
        MeshData out;
        append(out, m, t);
        return out;
    }
    return m;
}

} // namespace eng::detail
