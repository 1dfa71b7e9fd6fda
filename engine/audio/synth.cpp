/*
 * Parses recipe text, renders it to samples and wraps those as a named clip; a parse failure or a
 * refused clip gives null, with `error` saying which of the two happened.
 */
#include "engine/audio/synth.h"

#include "engine/audio/internal/synth_recipe.h"

namespace eng {

AudioClip synthesize(const std::string& recipe_json, std::string name, std::string& error,
                     int sample_rate) {
    synth::Recipe recipe;
    if (!synth::parse_recipe(recipe_json, recipe, error)) return nullptr;
    std::vector<float> pcm = synth::render_recipe(recipe, sample_rate);
    const int channels = recipe.channels;
    AudioClip clip = make_clip(std::move(name), std::move(pcm), channels, sample_rate);
    if (!clip) error = "the rendered sound was refused as a clip";
    return clip;
}

} // namespace eng
