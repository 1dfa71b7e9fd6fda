/*
 * Takes whole-number damage off an animal's health, mirrors the result on a slider, and on the hit
 * that uses the health up hides the bar and hands over to AnimalAttack on the same node.
 */
#include "game/targets/DamageManager.h"

#include "engine/core/node.h"
#include "engine/ui/slider.h"
#include "game/targets/AnimalAttack.h"

eng::Handle<DamageManager> DamageManager::instance;

void DamageManager::on_create() {
    if (!instance) instance = this;
}

void DamageManager::ApplyDamage(int _damage) {
    if (!isEnemy || m_health <= 0) return;
    m_health -= _damage;
    eng::Slider* bar = m_healthSlider.get();
    // Set before the death check, so the slider also receives the last value, which can be
    // negative: 10 health less 25 gives -15.
    if (bar) bar->set_value(static_cast<float>(m_health));
    if (m_health > 0) return;
    if (bar && bar->node()->parent()) bar->node()->parent()->set_active(false);
    if (auto* attack = get_component<AnimalAttack>()) attack->StopAttack();
}

void DamageManager::register_type(eng::TypeRegistry& reg) {
    reg.add<DamageManager>("DamageManager")
        .field("m_healthSlider", &DamageManager::m_healthSlider)
        .field("m_health", &DamageManager::m_health)
        .field("isEnemy", &DamageManager::isEnemy)
        .op("ApplyDamage", &DamageManager::ApplyDamage);
}
