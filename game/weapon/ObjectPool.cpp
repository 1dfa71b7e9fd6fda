#include "game/weapon/ObjectPool.h"

#include "engine/core/engine.h"

eng::Node* ObjectPool::Spawn(int, eng::Vec3, eng::Quat) { return nullptr; }
void ObjectPool::Return(eng::Node*) {}
int ObjectPool::InUse(int) const { return 0; }
int ObjectPool::Count(int) const { return 0; }
ObjectPool* ObjectPool::Find(eng::Engine& engine) { return engine.find_component<ObjectPool>(); }
void ObjectPool::on_create() {}
void ObjectPool::register_type(eng::TypeRegistry& reg) { reg.add<ObjectPool>("ObjectPool"); }
