// Target state: whether the target a collider belongs to is already out of the fight.
//
// Dead animals, dead (or ragdolled) NPC characters, and path soldiers that are dying or were
// stopped by a head hit (their EnemyAi disabled). Hit resolution asks before applying its
// rules, so a corpse pays no headshot and starts no second bullet camera.
#pragma once

namespace eng {
class Node;
}

namespace target_state {

bool is_down(eng::Node* part);

} // namespace target_state
