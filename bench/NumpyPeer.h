// A numpy peer of a benchmark run in the same process on the same files:
// the script prints the seconds of its own work first on its output; each
// iteration takes that time (manual time), and the rate counter gives the
// records per second. Skips with an error when python3 with numpy is not
// there.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace quor::bench {

// The seconds the peer command reports; -1 when it did not run.
inline double NumpyPeerSeconds(const std::string& cmd) {
    double s = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lf", &s) != 1) s = -1;
        // The rest of its line read too: the peer ends without a broken pipe.
        char rest[256];
        while (std::fgets(rest, sizeof rest, p) != nullptr) {
        }
        pclose(p);
    }
    return s;
}

// Each iteration takes the seconds the peer reports (manual time); a peer
// that does not run skips the benchmark with the text missing. Returns the
// seconds of all iterations.
inline double TimePeer(benchmark::State& state, const std::string& cmd, const char* missing) {
    double seconds = 0;
    for (auto _ : state) {
        const double s = NumpyPeerSeconds(cmd);
        if (s < 0) {
            state.SkipWithError(missing);
            return seconds;
        }
        seconds += s;
        state.SetIterationTime(s);
    }
    return seconds;
}

inline void TimeNumpyPeer(benchmark::State& state, const std::string& cmd, double recordsPerIteration,
                          const char* counter) {
    const double seconds = TimePeer(state, cmd, "the peer did not run (python3 with numpy)");
    if (seconds > 0)
        state.counters[counter] = benchmark::Counter(recordsPerIteration * double(state.iterations()) / seconds);
}

}  // namespace quor::bench
