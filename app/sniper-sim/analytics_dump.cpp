/*
 * Answers the --analytics command line: it checks the arguments, finds the stored file, reads
 * every event into memory and then prints them to stdout. Messages go to stderr, so the output
 * holds only JSON lines. Without the flag it returns false and leaves exit_code untouched.
 */
#include "app/sniper-sim/analytics_dump.h"

#include "engine/prefs/prefs.h"
#include "engine/sdk/analytics.h"
#include "game/services/GameServices.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

bool run_analytics_dump_if_asked(int argc, char** argv, int& exit_code) {
    bool asked = false;
    // Looks for the flag in a pass of its own, so it may stand anywhere and other arguments are
    // judged only when it is present.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--analytics") asked = true;
    if (!asked) return false;

    std::filesystem::path data_dir;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--analytics") continue;
        // With no value after it, a final --data-dir fails this test and ends in the error below.
        if (a == "--data-dir" && i + 1 < argc) {
            data_dir = argv[++i];
            continue;
        }
        std::fprintf(stderr, "sniper-sim: --analytics takes only --data-dir D (got '%s')\n",
                     argv[i]);
        exit_code = 2;
        return true;
    }
    if (data_dir.empty()) data_dir = eng::default_data_dir();
    const std::filesystem::path file = data_dir / kAnalyticsFileName;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        std::fprintf(stderr, "sniper-sim: no analytics stored yet (%s does not exist)\n",
                     file.string().c_str());
        // Having no store yet counts as an empty listing, not a failure.
        exit_code = 0;
        return true;
    }
    std::vector<eng::AnalyticsEvent> events;
    std::string error;
    if (!eng::read_analytics_events(file.string(), events, error)) {
        std::fprintf(stderr, "sniper-sim: %s: %s\n", file.string().c_str(), error.c_str());
        exit_code = 1;
        return true;
    }
    for (const eng::AnalyticsEvent& e : events) {
        nlohmann::json j = {{"sequence", e.sequence}, {"time_utc", e.time_utc}, {"name", e.name}};
        // An event of neither kind gets no "params" key; an Int one named "level" with value 3
        // gets {"level":3}.
        if (e.param == eng::EventParam::Int) j["params"] = {{e.param_name, e.int_value}};
        if (e.param == eng::EventParam::Text) j["params"] = {{e.param_name, e.text_value}};
        // Names come from the store: dumped as JSON data, replacing bad UTF-8 rather than throwing.
        std::cout << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    std::cout.flush();
    exit_code = 0;
    return true;
}
