// What a call costs: the processor time of the calling thread and how far
// the process's resident memory rose above where it stood (its peak, reset
// through /proc/self/clear_refs before the call). For the tests that bound
// a reader's cost on a file built to be expensive (a pixel bomb).
#pragma once

#include <time.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/Pascal.h"

namespace quor::test {

struct TResourceUse {
    f64 cpuSeconds = 0;
    i64 peakGrowthBytes = 0;
    bool peakMeasured = false;  // the kernel let the peak be reset
};

// VmRSS or VmHWM of /proc/self/status in bytes (-1 when not found).
inline i64 ProcStatusBytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stoll(line.substr(field.size() + 1)) * 1024;
    return -1;
}

inline TResourceUse MeasureResourceUse(const std::function<void()>& call) {
    TResourceUse use;
    const i64 before = ProcStatusBytes("VmRSS");
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        reset.flush();
        use.peakMeasured = reset.good() && before >= 0;
    }
    timespec t0{}, t1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    call();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    use.cpuSeconds = f64(t1.tv_sec - t0.tv_sec) + 1e-9 * f64(t1.tv_nsec - t0.tv_nsec);
    if (use.peakMeasured) use.peakGrowthBytes = ProcStatusBytes("VmHWM") - before;
    return use;
}

}  // namespace quor::test
