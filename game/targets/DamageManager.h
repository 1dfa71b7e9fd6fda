// DamageManager: the health bar of a charging animal.
//
// ApplyDamage takes `_damage` from `m_health` (only for an `isEnemy`) and shows it on
// `m_healthSlider`. When health reaches 0 the bar's container (the slider's parent) is hidden
// and the animal dies through its AnimalAttack StopAttack. Damage to an animal already at or
// below 0 does nothing: it cannot die twice.
//
// `instance` is the first DamageManager created while none is alive.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class Slider;
class TypeRegistry;
} // namespace eng

class DamageManager : public eng::Component {
public:
    static eng::Handle<DamageManager> instance;

    eng::Handle<eng::Slider> m_healthSlider;
    int m_health = 100;
    bool isEnemy = false;

    void ApplyDamage(int _damage);

    void on_create() override;

    static void register_type(eng::TypeRegistry& reg);
};
