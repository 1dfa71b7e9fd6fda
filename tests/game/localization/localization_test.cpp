// Labels own their text in the active language; the language key is created once and never
// applied.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/memory_prefs.h"
#include "engine/ui/graphic.h"
#include "game/localization/ChangeLanguage.h"
#include "game/localization/LocalizationGeneric.h"
#include "game/localization/register.h"

#include <gtest/gtest.h>

namespace {

// Runs labels and the language switch in a small engine with in-memory prefs, and reads back what
// a Text shows after a frame. The active language is a static shared by the labels and by the
// tests in the process, so the fixture sets it to English on both construction and destruction.
// label puts a Text and a LocalizationGeneric on one node; a test fills in the language fields,
// and the next frame copies the matching one to the Text.
struct Labels : ::testing::Test {
    eng::Engine engine;
    eng::MemoryPrefs* prefs = nullptr;
    Labels() {
        LocalizationGeneric::selectedLanguage = "English";
        register_localization_types(engine.types());
        auto p = std::make_unique<eng::MemoryPrefs>();
        // The raw pointer is taken before the move, since the engine owns the prefs afterwards.
        prefs = p.get();
        engine.add_service<eng::Prefs>(std::move(p));
        engine.new_scene("MainMenu");
    }
    ~Labels() override { LocalizationGeneric::selectedLanguage = "English"; }
    std::pair<eng::Text*, LocalizationGeneric*> label(const char* name) {
        eng::Node* n = engine.scene().create_node(name);
        auto* t = n->add_component<eng::Text>();
        return {t, n->add_component<LocalizationGeneric>()};
    }
};

TEST_F(Labels, ShowTheActiveLanguageAndOwnTheirTextEveryFrame) {
    auto [play, pl] = label("Play");
    pl->englishText = "PLAY";
    pl->germanText = "SPIELEN";
    auto [rate, rl] = label("Rate");
    engine.frame(1 / 60.0);
    EXPECT_EQ(play->text(), "PLAY");
    EXPECT_EQ(rate->text(), "eng"); // not authored
    // The next frame must overwrite this, which a label that wrote its text only at the start
    // would not do.
    play->set_text("written by someone else");
    engine.frame(1 / 60.0);
    EXPECT_EQ(play->text(), "PLAY");
    (void)rl;
}

TEST_F(Labels, EveryLanguageNameSelectsItsOwnField) {
    auto [t, l] = label("Label");
    // The order here has to match kLanguageNames, because field k receives the text for name k.
    std::string* fields[] = {&l->englishText,    &l->germanText,  &l->arabicText,  &l->ChineseText,
                             &l->PortugueseText, &l->SpanishText, &l->RussianText, &l->JapaneseText,
                             &l->hindiText,      &l->FrenchText,  &l->koreanText};
    for (size_t k = 0; k < std::size(fields); ++k)
        *fields[k] = std::string("text of ") + kLanguageNames[k];
    for (const char* name : kLanguageNames) {
        LocalizationGeneric::selectedLanguage = name;
        engine.frame(1 / 60.0);
        EXPECT_EQ(t->text(), std::string("text of ") + name);
    }
    LocalizationGeneric::selectedLanguage = "Klingon"; // matches none: the label stays
    engine.frame(1 / 60.0);
    // Korean was the last name to match, so its text is what remains.
    EXPECT_EQ(t->text(), "text of Korean");
    LocalizationGeneric::selectedLanguage = "english"; // case matters
    engine.frame(1 / 60.0);
    EXPECT_EQ(t->text(), "text of Korean");
}

TEST_F(Labels, LanguageKeyIsCreatedOnceAndNeverApplied) {
    engine.scene().create_node("Switch")->add_component<ChangeLanguage>();
    engine.frame(1 / 60.0);
    EXPECT_EQ(prefs->get_string("Language"), "English");

    // A stored value other than the default shows two things: the switch leaves an existing key
    // alone, and the labels do not follow it.
    prefs->set_string("Language", "German");
    engine.new_scene("MainMenu");
    auto* sw = engine.scene().create_node("Switch")->add_component<ChangeLanguage>();
    auto [t, l] = label("Label");
    l->englishText = "PLAY";
    l->germanText = "SPIELEN";
    engine.frame(1 / 60.0);
    sw->Change_Language("German");
    sw->Update_Text();
    engine.frame(1 / 60.0);
    EXPECT_EQ(prefs->get_string("Language"), "German");
    EXPECT_EQ(LocalizationGeneric::selectedLanguage, "English");
    EXPECT_EQ(t->text(), "PLAY");
}

TEST_F(Labels, ALabelWithoutTextIsReported) {
    eng::LogCapture log;
    engine.scene().create_node("Bare")->add_component<LocalizationGeneric>();
    // The frame has to finish although the label has no Text to write to.
    engine.frame(1 / 60.0);
    EXPECT_TRUE(log.contains("has no Text"));
}

} // namespace
