// Registers the audio module's components (SoundManager, SoundManagerTerrorist, SplashMusic)
// with their content fields and button operations. Named apart from the engine's
// eng::register_audio_types so a call inside namespace eng cannot pick the wrong one.
#pragma once

namespace eng {
class TypeRegistry;
}

void register_game_audio_types(eng::TypeRegistry& reg);
