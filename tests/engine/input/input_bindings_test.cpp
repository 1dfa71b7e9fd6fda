// Rebinding a button's key on an input configuration: the axes that shared the key follow,
// the other keys stay, and a bad name changes nothing.
#include "engine/input/input_bindings.h"
#include "engine/input/input_service.h"

#include <gtest/gtest.h>

namespace {

using namespace eng;

InputConfig sample() {
    InputConfig c;
    std::string error;
    EXPECT_TRUE(parse_input_config(R"({
      "buttons": [{"name": "Forward", "keys": ["w", "up"]}, {"name": "Fire", "keys": ["mouse 0"]},
                  {"name": "Use", "keys": []}],
      "axes": [{"name": "Vertical", "positive": ["w", "up"], "negative": ["s", "down"]}]})",
                                   "sample", c, error))
        << error;
    return c;
}

TEST(InputBindings, RebindingMovesTheAxisWithTheButtonAndKeepsTheOtherKeys) {
    InputConfig c = sample();
    std::string error;
    ASSERT_TRUE(rebind_button(c, "Forward", "t", error)) << error;
    EXPECT_EQ(primary_key(c, "Forward"), "t");
    EXPECT_EQ(c.buttons[0].keys, (std::vector<std::string>{"t", "up"}));
    EXPECT_EQ(c.axes[0].positive, (std::vector<std::string>{"t", "up"}));
    EXPECT_EQ(c.axes[0].negative, (std::vector<std::string>{"s", "down"}));
    // Onto one of its own other keys: no key twice.
    ASSERT_TRUE(rebind_button(c, "Forward", "up", error));
    EXPECT_EQ(c.buttons[0].keys, (std::vector<std::string>{"up"}));
    EXPECT_EQ(c.axes[0].positive, (std::vector<std::string>{"up"}));
    // Mouse buttons, and a button that had no key.
    ASSERT_TRUE(rebind_button(c, "Fire", "mouse 2", error));
    EXPECT_EQ(primary_key(c, "Fire"), "mouse 2");
    ASSERT_TRUE(rebind_button(c, "Use", "f", error));
    EXPECT_EQ(primary_key(c, "Use"), "f");

    // The changed configuration drives the service.
    InputService in;
    in.set_config(c);
    in.key("up", true);
    in.begin_frame(1 / 60.0f);
    EXPECT_TRUE(in.button("Forward"));
    EXPECT_GT(in.axis_raw("Vertical"), 0);
}

TEST(InputBindings, BadNamesChangeNothing) {
    const InputConfig before = sample();
    for (const char* key : {"", "mouse 7", "hyperspace", "W"}) {
        InputConfig c = before;
        std::string error;
        EXPECT_FALSE(rebind_button(c, "Forward", key, error)) << key;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(c.buttons[0].keys, before.buttons[0].keys);
    }
    InputConfig c = before;
    std::string error;
    EXPECT_FALSE(rebind_button(c, "Teleport", "t", error));
    EXPECT_NE(error.find("Teleport"), std::string::npos);
    EXPECT_EQ(primary_key(c, "Teleport"), "");
}

} // namespace
