// DamageableProp: a prop that shots and blasts can damage - a breakable prop, a falling apple,
// a mine.
//
// What such a prop does with the damage belongs to the rig internals; no prop of these kinds
// is in the game yet. A prop component derives from eng::Component and this interface and says
// which kind it is; hit resolution (WeaponBehavior HitObject) and explosions (ExplosiveObject)
// find it by kind, in the order their rules give, and pass the damage on.
//
// What it does not do: the hit marker or any counting; the caller does.
//
//   class BreakableObject : public eng::Component, public DamageableProp {
//       Kind prop_kind() const override { return Kind::Breakable; }
//       void ApplyDamage(float damage) override { ... }
//   };
//   if (damage_prop(node, DamageableProp::Kind::Breakable, 25)) ...
#pragma once

namespace eng {
class Node;
}

class DamageableProp {
public:
    enum class Kind { Breakable, AppleFall, Mine };
    virtual ~DamageableProp() = default;
    virtual Kind prop_kind() const = 0;
    virtual void ApplyDamage(float damage) = 0;
};

// The first prop of `kind` on `node`, or null (also for a node on its way out).
DamageableProp* prop_on(const eng::Node* node, DamageableProp::Kind kind);
// ApplyDamage(damage) on that prop; false when the node has none.
bool damage_prop(const eng::Node* node, DamageableProp::Kind kind, float damage);
