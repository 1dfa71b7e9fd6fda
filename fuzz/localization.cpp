// Localised label texts: the game reads them from the LocalizationGeneric entries of menu
// prefabs (authored from content/localization/labels.json by the menu generator). The input
// is one such component entry; it is put on a label node of a scene with a ChangeLanguage
// (which reads the stored language), loaded by the game and run one frame for each
// of the eleven languages, so every text reaches the label.
#include "fuzz/common.h"

#include "engine/content/json_read.h"
#include "game/localization/LocalizationGeneric.h"

FUZZ_BOOT_BEFORE_INPUTS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json entry;
    std::string error;
    if (!eng::json_parse(fuzz::text(data, size), "prefabs/menu/Fuzz.json", entry, error)) return 0;
    if (entry.is_object()) entry["type"] = "LocalizationGeneric";
    const nlohmann::json doc = {
        {"nodes",
         {{{"name", "Label"}, {"components", {{{"type", "Text"}, {"fontSize", 28}}, entry}}},
          {{"name", "Language"}, {"components", {{{"type", "ChangeLanguage"}}}}}}}};
    fuzz::play_scene(doc.dump(), static_cast<int>(std::size(kLanguageNames)), nullptr,
                     [](int i) { LocalizationGeneric::selectedLanguage = kLanguageNames[i]; });
    LocalizationGeneric::selectedLanguage = "English";
    return 0;
}
