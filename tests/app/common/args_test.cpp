// Number flags: what both programs accept and refuse, checked on the parser and on the
// programs themselves (a refused flag exits 2 naming the flag, before anything starts).
#include "app/common/args.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// Runs each text through the int form of the parser, then tries the long long form at the very top
// of its range.
TEST(ArgNumbers, OutOfRangeAndMalformedValuesAreRefusedNeverWrapped) {
    struct Case {
        const char* text;
        bool ok;
        long long value;
    };
    // 4294967296 is 2^32, which would turn into a valid 0 if it were cut to 32 bits; the row makes
    // sure it is refused instead.
    for (const Case& c :
         {Case{"0", true, 0}, Case{"100000", true, 100000}, Case{"4294967296", false, 0},
          Case{"99999999999999999999", false, 0}, Case{"-1", false, 0}, Case{"+3", false, 0},
          Case{" 3", false, 0}, Case{"3x", false, 0}, Case{"", false, 0}, Case{"1e3", false, 0}}) {
        // -7 lies outside the accepted range, so it cannot be mistaken for a parsed value.
        int out = -7;
        EXPECT_EQ(eng::parse_arg_int(c.text, 0, eng::kMaxLevelArg, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : -7) << c.text; // a refusal leaves the value alone
    }
    // 9223372036854775807 is 2^63 - 1, the largest long long. The next number up does not fit the
    // type, so the parser has to notice the overflow itself.
    long long seed = 0;
    EXPECT_TRUE(eng::parse_arg_int("9223372036854775807", 0LL, eng::kMaxSeedArg, seed));
    EXPECT_EQ(seed, eng::kMaxSeedArg);
    EXPECT_FALSE(eng::parse_arg_int("9223372036854775808", 0LL, eng::kMaxSeedArg, seed));
}

// Runs a program of the build with `args`; its exit code and what it wrote to stderr.
std::pair<int, std::string> run(const std::string& program, const std::string& args) {
    // The order of the redirections matters: stderr is first pointed at the pipe, then stdout
    // alone goes to /dev/null. Swapped, both would be dropped and the message lost.
    const std::string cmd =
        std::string(SNIPER_BIN_DIR) + "/" + program + " " + args + " 2>&1 >/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (p && std::fgets(buf, sizeof buf, p))
        out += buf;
    // pclose waits for the command and gives its wait status. Anything but a normal exit comes out
    // as -1, which no real exit code equals.
    const int status = p ? ::pclose(p) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(ArgNumbers, TheProgramsRefuseOutOfRangeFlagsWithExitCodeTwo) {
    struct Case {
        const char* program;
        const char* args;
        const char* message;
    };
    // The ranges belong to each program: --frames starts at 0 in sniper-sim and at 1 in sniper.
    // Some rows hold only the start of the message, since it is searched for as a part of stderr.
    for (const Case& c : {
             Case{"sniper-sim", "--mode Mountain --level 4294967296",
                  "--level needs a whole number in 0..100000, got '4294967296'"},
             Case{"sniper-sim", "--scene Test --frames 99999999999999999999",
                  "--frames needs a whole number in 0..100000000"},
             Case{"sniper-sim", "--scene Test --seed 99999999999999999999",
                  "--seed needs a whole number in 0..9223372036854775807"},
             Case{"sniper-sim", "--scene Test --seed -1", "--seed needs"},
             Case{"sniper-sim", "--mode Mountain --level 0 --weapon 2147483648", "--weapon needs"},
             Case{"sniper-sim", "--flow --seed 99999999999999999999",
                  "--seed needs a whole number"},
             Case{"sniper", "--mode Mountain --level 4294967296",
                  "--level needs a whole number in 0..100000"},
             Case{"sniper", "--frames 99999999999999999999",
                  "--frames needs a whole number in 1..1000000"},
             Case{"sniper", "--seed 99999999999999999999", "--seed needs a whole number"},
         }) {
        const auto [code, err] = run(c.program, c.args);
        EXPECT_EQ(code, 2) << c.program << " " << c.args << ": " << err;
        EXPECT_NE(err.find(c.message), std::string::npos)
            << c.program << " " << c.args << ": " << err;
    }
}

} // namespace
