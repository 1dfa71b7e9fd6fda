/*
 * Keeps the Text on the component's node equal to the translation picked by one static language
 * name. on_create and on_update both go through apply, which asks text_for for the string and
 * writes it only if it differs.
 */
#include "game/localization/LocalizationGeneric.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"

// Shared by every label, so assigning it once switches them all at their next update.
std::string LocalizationGeneric::selectedLanguage = "English";

const std::string* LocalizationGeneric::text_for(const std::string& language) const {
    // The order must match kLanguageNames entry for entry, not the order of the fields in the
    // class: "Arabic" is name 2, so texts[2] has to be arabicText.
    const std::string* texts[] = {&englishText,    &germanText,  &arabicText,  &ChineseText,
                                  &PortugueseText, &SpanishText, &RussianText, &JapaneseText,
                                  &hindiText,      &FrenchText,  &koreanText};
    // The comparison is exact, so "english" matches nothing and yields null.
    for (size_t i = 0; i < std::size(kLanguageNames); ++i)
        if (language == kLanguageNames[i]) return texts[i];
    return nullptr;
}

void LocalizationGeneric::on_create() {
    if (!get_component<eng::Text>())
        eng::log_warn("LocalizationGeneric on '", node()->path(), "' has no Text to write");
    // Written once here too, so a label never shows its placeholder for the first frame.
    apply();
}

void LocalizationGeneric::on_update() {
    apply();
}

void LocalizationGeneric::apply() {
    eng::Text* label = get_component<eng::Text>();
    if (!label) return;
    // Comparing first avoids setting an unchanged text every frame.
    if (const std::string* t = text_for(selectedLanguage); t && label->text() != *t)
        label->set_text(*t);
}

void LocalizationGeneric::register_type(eng::TypeRegistry& reg) {
    reg.add<LocalizationGeneric>("LocalizationGeneric")
        .field("englishText", &LocalizationGeneric::englishText)
        .field("arabicText", &LocalizationGeneric::arabicText)
        .field("ChineseText", &LocalizationGeneric::ChineseText)
        .field("FrenchText", &LocalizationGeneric::FrenchText)
        .field("germanText", &LocalizationGeneric::germanText)
        .field("hindiText", &LocalizationGeneric::hindiText)
        .field("JapaneseText", &LocalizationGeneric::JapaneseText)
        .field("koreanText", &LocalizationGeneric::koreanText)
        .field("PortugueseText", &LocalizationGeneric::PortugueseText)
        .field("RussianText", &LocalizationGeneric::RussianText)
        .field("SpanishText", &LocalizationGeneric::SpanishText);
}
