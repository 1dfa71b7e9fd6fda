// TakeScreenshot: a developer key that saves the screen as a numbered picture.
//
// Every frame, when Space goes down: `count` += 1, the last drawn frame is saved at 5 times the
// screen resolution as "<count>.png" in the screenshot folder, and "Screenshot captured <count>"
// goes to the debug log. The first file is number 1.
//
// The folder is `folder` when the content sets it, else settings.json "devtools"
// "screenshot_folder", else "screenshots" under the working directory. Without a renderer
// (headless runs) nothing is written and that is logged; the counter still counts.
#pragma once

#include "engine/core/component.h"

#include <string>

namespace eng {
class TypeRegistry;
}

class TakeScreenshot : public eng::Component {
public:
    int count = 0;
    std::string folder; // empty: the settings' folder

    void on_update() override;

    // Where picture number `n` goes.
    std::string path_for(int n) const;

    static void register_type(eng::TypeRegistry& reg);

private:
    std::string resolved_folder() const;
};
