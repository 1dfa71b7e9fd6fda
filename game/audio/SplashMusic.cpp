/*
 * Each cue plays its own source through one shared helper, which does nothing when the handle
 * yields no source.
 */
#include "game/audio/SplashMusic.h"

namespace {
void start(const eng::Handle<eng::AudioSource>& source) {
    if (eng::AudioSource* s = source.get()) s->play();
}
} // namespace

void SplashMusic::PlayFirstSound() {
    start(firstSound);
}
void SplashMusic::PlaySecondSound() {
    start(secondSound);
}
void SplashMusic::PlayLogoSound() {
    start(logoSound);
}
