// Registers the SDK stand-ins' components (PathFollower, MinimapMarker, TextTween) with their
// fields and operations, so scene content can use them.
#pragma once

namespace eng {
class TypeRegistry;
void register_sdk_types(TypeRegistry& reg);
} // namespace eng
