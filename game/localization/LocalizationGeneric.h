// LocalizationGeneric: one UI label's text in each of the eleven languages.
//
// Every frame the component compares the process-wide `selectedLanguage` with the language
// names in a fixed order and writes the matching text into the Text on its own node. Because
// it writes every frame, it owns that label: any other writer is overwritten on the next frame,
// so labels whose text the game computes (numbers, names) must not carry one. A name that
// matches no language leaves the label as it is.
//
// `selectedLanguage` is "English" for the whole run: the saved "Language" value is never applied
// to it (see ChangeLanguage), so the game always shows its English texts. Any field left
// unauthored reads "eng", which makes a missing translation visible at a glance.
//
//   { "type": "Text", "font_size": 28 },
//   { "type": "LocalizationGeneric", "englishText": "PLAY", "germanText": "SPIELEN", ... }
#pragma once

#include "engine/core/component.h"

#include <string>

namespace eng {
class Text;
class TypeRegistry;
} // namespace eng

class LocalizationGeneric : public eng::Component {
public:
    static std::string selectedLanguage;

    std::string englishText = "eng";
    std::string arabicText = "eng";
    std::string ChineseText = "eng";
    std::string FrenchText = "eng";
    std::string germanText = "eng";
    std::string hindiText = "eng";
    std::string JapaneseText = "eng";
    std::string koreanText = "eng";
    std::string PortugueseText = "eng";
    std::string RussianText = "eng";
    std::string SpanishText = "eng";

    // The text for `language`, or null when the name is none of the eleven.
    const std::string* text_for(const std::string& language) const;

    void on_create() override;
    void on_update() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    void apply();
};

// The eleven language names, in the order the label tests them.
inline constexpr const char* kLanguageNames[] = {"English",    "German",  "Arabic",  "Chinese",
                                                 "Portuguese", "Spanish", "Russian", "Japanese",
                                                 "Hindi",      "French",  "Korean"};
