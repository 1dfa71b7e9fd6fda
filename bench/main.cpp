// sniper-bench's entry point: Google Benchmark's own flags, plus
//
//   --rounds=N         runs the whole selection N times over in this one process. A pair's two
//                      sides are registered one after the other, so they alternate Ours,
//                      Baseline, Ours, ... and a machine busy with other work slows both alike.
//   --rounds_out=PATH  writes one JSON object a line per measured run (round, name, real time
//                      per iteration and its unit, error, counters); bench/run.sh reads it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// The console report as usual, and each run's figures as a JSON line.
class RoundsReporter : public benchmark::ConsoleReporter {
public:
    explicit RoundsReporter(std::ofstream* out)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), out_(out) {}
    int round = 0;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        if (!out_) return;
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration) continue;
            *out_ << "{\"round\": " << round << ", \"name\": " << json_string(r.benchmark_name())
                  << ", \"real_time\": " << r.GetAdjustedRealTime() << ", \"unit\": \""
                  << benchmark::GetTimeUnitString(r.time_unit)
                  << "\", \"error\": " << json_string(r.error_occurred ? r.error_message : "")
                  << ", \"counters\": {";
            const char* sep = "";
            for (const auto& [name, counter] : r.counters) {
                *out_ << sep << json_string(name) << ": " << double(counter);
                sep = ", ";
            }
            *out_ << "}}\n";
        }
        out_->flush();
    }

private:
    std::ofstream* out_;
};

// Removes `--name=value` from argv; the value, or null when absent.
const char* take_flag(int& argc, char** argv, const char* name) {
    const size_t len = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, len) != 0 || argv[i][len] != '=') continue;
        const char* value = argv[i] + len + 1;
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        return value;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const char* rounds_flag = take_flag(argc, argv, "--rounds");
    const char* out_flag = take_flag(argc, argv, "--rounds_out");
    const int rounds = rounds_flag ? std::atoi(rounds_flag) : 1;
    if (rounds < 1) {
        std::fprintf(stderr, "sniper-bench: --rounds wants a whole number of at least 1\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::ofstream out;
    if (out_flag) {
        out.open(out_flag);
        if (!out) {
            std::fprintf(stderr, "sniper-bench: cannot write %s\n", out_flag);
            return 1;
        }
    }
    RoundsReporter reporter(out_flag ? &out : nullptr);
    for (int r = 0; r < rounds; ++r) {
        reporter.round = r;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    return 0;
}
