/*
 * Polls the Space key on each update and, on a press, advances the counter, builds a path from it,
 * makes the folder and asks the renderer for the picture. Failures are logged and never stop the
 * game.
 */
#include "game/devtools/TakeScreenshot.h"

#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input_service.h"
#include "engine/render/components.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace {
constexpr int kScale = 5;
}

// Each level of the settings is checked for presence and type before it is read, so a missing or
// wrongly typed entry falls through to the default instead of throwing.
std::string TakeScreenshot::resolved_folder() const {
    if (!folder.empty()) return folder;
    if (const auto* lib = dynamic_cast<const eng::ContentLibrary*>(engine().content())) {
        const nlohmann::json& s = lib->settings();
        if (s.contains("devtools") && s["devtools"].is_object()) {
            const nlohmann::json& d = s["devtools"];
            if (d.contains("screenshot_folder") && d["screenshot_folder"].is_string())
                return d["screenshot_folder"].get<std::string>();
        }
    }
    return "screenshots";
}

std::string TakeScreenshot::path_for(int n) const {
    // The name is only the number: nothing from outside reaches the file name.
    return (std::filesystem::path(resolved_folder()) / (std::to_string(n) + ".png")).string();
}

void TakeScreenshot::on_update() {
    const eng::InputService* input = engine().service<eng::InputService>();
    if (!input || !input->key_down("space")) return;
    // `count` is also a content field, so numbering continues from the authored value: 7 there
    // makes the next file 8.png.
    count = count + 1;
    const std::string path = path_for(count);
    if (auto* rs = engine().service<eng::RenderSystem>()) {
        // The error_code overload reports failure without throwing; the save is still attempted
        // after the warning.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        if (ec)
            eng::log_warn("TakeScreenshot: cannot create the folder for ", path, ": ",
                          ec.message());
        if (!rs->renderer().screenshot(path, kScale))
            eng::log_warn("TakeScreenshot: ", path, " was not written");
    } else {
        eng::log_warn("TakeScreenshot: no renderer, ", path, " was not written");
    }
    eng::log_info("Screenshot captured ", count);
}

void TakeScreenshot::register_type(eng::TypeRegistry& reg) {
    reg.add<TakeScreenshot>("TakeScreenshot")
        .field("count", &TakeScreenshot::count)
        .field("folder", &TakeScreenshot::folder);
}
