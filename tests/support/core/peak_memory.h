#pragma once
// The process's resident memory from the kernel's account of it (/proc/self), for the tests and
// benchmarks that bound what a reader takes at its peak. Standard C++ alone: the benchmarks
// include it without the harness.

#include <fstream>
#include <string>

namespace testing_support {

// A field of /proc/self/status in bytes ("VmRSS:", "VmHWM:"); 0 when it is not there.
inline long long ProcessStatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string name(field);
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name, 0) == 0) return std::stoll(line.substr(name.size())) << 10;
    return 0;
}

// Sets the resident memory's peak back to what is resident now, which it returns.
inline long long ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return ProcessStatusBytes("VmRSS:");
}

// The resident memory's peak since the start or the last reset.
inline long long PeakMemory() {
    return ProcessStatusBytes("VmHWM:");
}

}  // namespace testing_support
