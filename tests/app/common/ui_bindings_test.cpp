// The shipped scenes' buttons: every binding in content resolves to a registered operation on
// a component that is there, and no button is left without anything to do.
#include "app/common/boot.h"
#include "engine/core/log.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_call.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class SceneButtons : public ::testing::TestWithParam<const char*> {
protected:
    fs::path data = fs::temp_directory_path() / ("sniper-buttons-" + std::to_string(::getpid()));
    void TearDown() override { fs::remove_all(data); }
};

TEST_P(SceneButtons, EveryBindingResolvesAndEveryButtonDoesSomething) {
    std::string error;
    auto game = eng::boot({.seed = 1, .data_dir = data, .content_dir = SNIPER_CONTENT_DIR}, error);
    ASSERT_TRUE(game) << error;
    eng::Engine& e = *game->engine;
    ASSERT_TRUE(e.load_scene_now(GetParam(), &error)) << error;
    for (int i = 0; i < 3; ++i)
        e.frame(1 / 60.0); // spawned rigs and HUDs, listeners added
    int buttons = 0;
    // Bound: a C++ listener, or a content binding to one of the events the control raises.
    auto check = [&](const eng::Component* b, bool listeners, bool hold) {
        ++buttons;
        bool bound = listeners;
        for (eng::UiCall* c : b->node()->get_components<eng::UiCall>()) {
            EXPECT_TRUE(c->check())
                << b->node()->path() << ": " << c->component << "." << c->operation;
            bound = bound ||
                    (hold ? c->event == eng::UiEvent::Press || c->event == eng::UiEvent::Release
                          : c->event == eng::UiEvent::Click);
        }
        EXPECT_TRUE(bound) << b->node()->path() << " does nothing when used";
    };
    for (eng::Button* b : e.find_components<eng::Button>(true))
        check(b, b->has_listeners(), false);
    for (eng::HoldButton* b : e.find_components<eng::HoldButton>(true))
        check(b, b->has_listeners(), true);
    EXPECT_GT(buttons, 0);
}

INSTANTIATE_TEST_SUITE_P(Shipped, SceneButtons, ::testing::Values("MainMenu", "GamePlay", "Range"));

} // namespace
