// Animal life: the death every animal shares, and the "dies once" guard.
//
// An animal is the node that carries its animation player (or, without one, the node hit) and
// everything below it: the body, the head and any child collider with its own AnimalHandler.
// `die` plays "Death", switches off the body's capsule collider, takes the animal off the
// minimap, stops its path follower (a dead animal never slides along its path), marks every
// AnimalHandler and AnimalAttack of the animal dead and counts one kill. Once an animal is
// dead, `die` on any of its parts does nothing, so a second hit, a second collider or a later
// bullet can never count a second kill.
#pragma once

namespace eng {
class Node;
}

namespace animal_life {

// The animal a part belongs to: the nearest node (self first) with an animation player.
eng::Node* root_of(eng::Node* part);
bool is_dead(eng::Node* part);
// The death routine; false (and nothing done) when the animal was already dead.
bool die(eng::Node* part);

} // namespace animal_life
