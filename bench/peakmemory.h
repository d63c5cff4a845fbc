#pragma once

// The growth of the peak resident memory over a piece of work: reset the
// peak, note the resident memory, do the work, read the peak.

#include <malloc.h>

#include <fstream>
#include <string>

// A value of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when missing.
inline long proc_status_kb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string wanted = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(wanted, 0) == 0)
            return std::stol(line.substr(wanted.size()));
    return -1;
}

// The peak resident memory starts again from the current one, after the
// heap has given back what earlier runs freed (or it would hide a growth).
inline bool reset_peak()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear);
}
