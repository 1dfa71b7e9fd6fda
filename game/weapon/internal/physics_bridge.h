// The weapon's view of the physics service: casts that answer RaycastHit (with the hit
// collider's node and component), through the engine's PhysicsSystem so colliders are in step
// with their nodes before every query.
#pragma once

#include "engine/core/math.h"
#include "engine/physics/physics_system.h"
#include "game/weapon/ShotHit.h"

#include <cstdint>
#include <optional>

namespace weapon_physics {

eng::PhysicsSystem* system(eng::Engine& engine);

std::optional<RaycastHit> ray(eng::Engine& engine, eng::Vec3 origin, eng::Vec3 direction,
                              float length, uint32_t mask);
std::optional<RaycastHit> sphere(eng::Engine& engine, eng::Vec3 origin, float radius,
                                 eng::Vec3 direction, float length, uint32_t mask);
// True when the segment hits anything on the mask.
bool line(eng::Engine& engine, eng::Vec3 from, eng::Vec3 to, uint32_t mask);

} // namespace weapon_physics
