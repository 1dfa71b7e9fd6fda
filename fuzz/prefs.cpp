// The prefs store (<data dir>/prefs.db) opened on a file whose bytes are the input, as
// open_prefs does at boot: every key the game reads is read as each kind, each kind is
// written, a transaction is made, and the store is opened again and must hold the writes.
#include "fuzz/common.h"

#include "engine/prefs/prefs.h"

#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

const char* const kKeys[] = {"TotalLevels", "Language",      "GDPR_PREF",  "ExitTime",
                             "ExitHour",    "ExitMinute",    "ExitSecond", "soundPref",
                             "totalCoins",  "ctl_bind_Fire", "",           "k"};

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz prefs: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    const fs::path dir = fuzz::scratch("prefs"); // empty: no file moved aside by the last input
    fuzz::write_file(dir / "prefs.db", data, size);
    bool persistent = false;
    {
        std::unique_ptr<eng::Prefs> prefs = eng::open_prefs(dir);
        check(prefs != nullptr, "open_prefs gave no store");
        for (const char* k : kKeys) {
            prefs->has_key(k);
            prefs->get_int(k, -1);
            prefs->get_float(k, -1);
            prefs->get_string(k, "default");
        }
        prefs->set_int("TotalLevels", 7);
        prefs->set_float("ExitHour", 21.5f);
        prefs->set_string("Language", "German");
        prefs->delete_key("ExitTime");
        prefs->transaction([&] {
            prefs->set_int("totalCoins", 250);
            prefs->set_string("k", std::string(300, 'x'));
        });
        check(prefs->get_int("TotalLevels") == 7 && prefs->get_float("ExitHour") == 21.5f &&
                  prefs->get_string("Language") == "German" && prefs->get_int("totalCoins") == 250,
              "a write is not read back");
        persistent = prefs->is_persistent();
    }
    std::unique_ptr<eng::Prefs> again = eng::open_prefs(dir);
    check(again != nullptr, "open_prefs gave no store the second time");
    if (persistent && std::getenv("FUZZ_LOG"))
        std::fprintf(stderr,
                     "reopened: TotalLevels %d ExitHour %g Language %s totalCoins %d ExitTime %d\n",
                     again->get_int("TotalLevels"), double(again->get_float("ExitHour")),
                     again->get_string("Language").c_str(), again->get_int("totalCoins"),
                     int(again->has_key("ExitTime")));
    if (persistent)
        check(again->get_int("TotalLevels") == 7 && again->get_float("ExitHour") == 21.5f &&
                  again->get_string("Language") == "German" &&
                  again->get_int("totalCoins") == 250 && !again->has_key("ExitTime"),
              "the writes are not in the file when it is opened again");
    return 0;
}
