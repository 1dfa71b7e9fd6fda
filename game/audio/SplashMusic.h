// SplashMusic: three authored sounds of the opening splash screen, started on cue by the
// splash animation (animation cues call the operations by name). They ignore the sound
// switches, as a logo jingle does.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

class SplashMusic : public eng::Component {
public:
    eng::Handle<eng::AudioSource> firstSound, secondSound, logoSound;

    void PlayFirstSound();
    void PlaySecondSound();
    void PlayLogoSound();
};
