// The side-by-side benchmark program. Every benchmark is named "<Row>/<side>[/...]": <side> is
// "vor_core" for this library's figure or the peer's name. After the usual console output, a
// table pairs each peer's figure with the library's figure of the same row and prints the ratio.
//
// Absolute times on a shared machine move from run to run; the ratio of two figures measured
// in one run, interleaved, is what counts. So unless the command line says otherwise, every
// benchmark runs five times in random order and the table uses the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Run = benchmark::BenchmarkReporter::Run;

/// One row's measurements of one side: time per iteration in nanoseconds, items per second.
struct Figures {
    // Holds one entry per single run, or the reported median alone once there is one.
    std::vector<double> nanoseconds;
    std::vector<double> itemsPerSecond;
    // Once set, later single runs of this side are ignored.
    bool fromMedian = false;
};

// Takes its argument by value because it sorts it. An even count averages the two middle values:
// {4, 1, 3, 2} gives 2.5. An empty list gives 0, which formatRate turns into no text for
// benchmarks without an item count.
double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The adjusted times of a run are expressed in that run's own unit, so they need a common one
// before they can be compared. The default case is nanoseconds.
double toNanoseconds(double value, benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kSecond:
        return value * 1e9;
    case benchmark::kMillisecond:
        return value * 1e6;
    case benchmark::kMicrosecond:
        return value * 1e3;
    default:
        return value;
    }
}

// Milliseconds are the largest unit: 1500 becomes "1.50 us", and two seconds become "2000.00 ms".
std::string formatTime(double nanoseconds) {
    char text[32];
    if (nanoseconds < 1e3)
        std::snprintf(text, sizeof text, "%.2f ns", nanoseconds);
    else if (nanoseconds < 1e6)
        std::snprintf(text, sizeof text, "%.2f us", nanoseconds / 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f ms", nanoseconds / 1e6);
    return text;
}

// The leading space separates the rate from the time it is appended to: 250000 gives " (250 k/s)".
std::string formatRate(double perSecond) {
    if (perSecond <= 0.0)
        return "";
    char text[32];
    if (perSecond >= 1e6)
        std::snprintf(text, sizeof text, " (%.2f M/s)", perSecond / 1e6);
    else
        std::snprintf(text, sizeof text, " (%.0f k/s)", perSecond / 1e3);
    return text;
}

/// The console output as usual, then the paired table.
class PairingReporter : public benchmark::ConsoleReporter {
public:
    // Figures are gathered across calls and printed in Finalize, because the sides of one row are
    // separate benchmarks and may arrive in separate calls.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            collect(run);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::FILE* out = stdout;
        // The console reporter writes to a C++ stream and the table to stdout; flushing both first
        // keeps the table after the usual output.
        std::fflush(out);
        GetOutputStream().flush();
        std::fprintf(out, "\nSide by side: time per iteration (items per second), median of the "
                          "repetitions;\nratio = vor_core time / peer time (below 1: vor_core is "
                          "faster)\n\n");
        std::fprintf(out, "%-40s %-16s %26s %26s %7s\n", "row", "peer", "vor_core", "peer",
                     "ratio");
        // The map sorts rows by text, not by registration: "D16_durableLines16threads" comes
        // before "D1_durableLines1thread", since '6' sorts before '_'.
        for (const auto& [row, sides] : rows_) {
            const auto own = sides.find("vor_core");
            // A row prints one line per peer, so a row that has just the library's side, such as
            // C1_prefixValue, doesn't appear in the table.
            for (const auto& [side, figures] : sides) {
                if (side == "vor_core")
                    continue;
                const double peer = median(figures.nanoseconds);
                const std::string peerText =
                    formatTime(peer) + formatRate(median(figures.itemsPerSecond));
                // A peer without a library figure, for instance when a filter left that one out,
                // still gets its line, with dashes for the missing parts.
                if (own == sides.end()) {
                    std::fprintf(out, "%-40s %-16s %26s %26s %7s\n", row.c_str(), side.c_str(), "-",
                                 peerText.c_str(), "-");
                    continue;
                }
                const double mine = median(own->second.nanoseconds);
                const std::string mineText =
                    formatTime(mine) + formatRate(median(own->second.itemsPerSecond));
                std::fprintf(out, "%-40s %-16s %26s %26s %7.2f\n", row.c_str(), side.c_str(),
                             mineText.c_str(), peerText.c_str(), mine / peer);
            }
        }
        std::fflush(out);
    }

private:
    // Files one run under its row and side. Runs that failed, aggregates other than the median and
    // names without a slash are left out.
    void collect(const Run& run) {
        if (run.error_occurred)
            return;
        const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Aggregate && !isMedian)
            return;
        // "<Row>/<side>/<rest>": the row key keeps everything but the side.
        const std::string& name = run.run_name.function_name;
        const std::size_t slash = name.find('/');
        if (slash == std::string::npos)
            return;
        // Without a second slash sideEnd is npos and the count becomes huge, which substr cuts at
        // the end of the name: "B5_dot1024/Eigen" gives side "Eigen" and row "B5_dot1024".
        const std::size_t sideEnd = name.find('/', slash + 1);
        const std::string side = name.substr(slash + 1, sideEnd - slash - 1);
        std::string row = name.substr(0, slash);
        if (sideEnd != std::string::npos)
            row += name.substr(sideEnd);
        // Arguments and thread counts join the key, so different sizes of a benchmark become rows
        // of their own: C1_prefixValue with argument 65536 is filed as "C1_prefixValue/65536".
        for (const std::string* part : {&run.run_name.args, &run.run_name.threads})
            if (!part->empty())
                row += "/" + *part;

        Figures& figures = rows_[row][side];
        if (figures.fromMedian && !isMedian)
            return;
        // The first median discards the single runs gathered so far. Together with the check
        // above, this keeps medians and single runs from mixing, whichever arrives first.
        if (isMedian && !figures.fromMedian) {
            figures = Figures();
            figures.fromMedian = true;
        }
        // UseRealTime fills in time_type, as for the durable-lines rows; those are compared by
        // wall-clock time, the ones without a time type by CPU time.
        const bool realTime = !run.run_name.time_type.empty();
        const double perIteration = realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        figures.nanoseconds.push_back(toNanoseconds(perIteration, run.time_unit));
        const auto items = run.counters.find("items_per_second");
        if (items != run.counters.end())
            figures.itemsPerSecond.push_back(items->second.value);
    }

    std::map<std::string, std::map<std::string, Figures>> rows_;
};

// Compares the beginning of an argument, so "--benchmark_repetitions" also matches
// "--benchmark_repetitions=10". The program name is skipped.
bool hasFlag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> arguments(argv, argv + argc);
    // These are writable arrays because Initialize takes char**, and static so that the pointers
    // stay valid for the whole run.
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
    static char minTime[] = "--benchmark_min_time=0.2";
    // The three defaults go together: a repetition count on the command line also turns off the
    // interleaving and the aggregates-only display added here.
    if (!hasFlag(argc, argv, "--benchmark_repetitions"))
        arguments.insert(arguments.end(), {repetitions, interleaving, aggregatesOnly});
    if (!hasFlag(argc, argv, "--benchmark_min_time"))
        arguments.push_back(minTime);
    int count = static_cast<int>(arguments.size());
    // Initialize removes the flags it recognizes and lowers count, so whatever remains after the
    // program name is unknown and ends the program before a benchmark runs.
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    PairingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
