// Generation-checked ids of renderer resources (meshes, materials, textures). A default id is
// null; an id whose resource was destroyed no longer resolves (the renderer treats it as
// missing and says so once).
#pragma once

#include <cstdint>

namespace eng {

template <class Tag> struct RenderId {
    uint32_t index = 0; // 0 is never used
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    friend bool operator==(RenderId, RenderId) = default;
};

using MeshId = RenderId<struct MeshTag>;
using MaterialId = RenderId<struct MaterialTag>;
using TextureId = RenderId<struct TextureTag>;

} // namespace eng
