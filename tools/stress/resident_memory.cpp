/*
 * Returns how many bytes of this process are in RAM, after handing freed heap memory back to the
 * system. On Windows this is the working set; elsewhere it is the second field of /proc/self/statm
 * times the page size, and any failed read gives 0.
 */
#include "tools/stress/resident_memory.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <malloc.h>
#include <unistd.h>

#include <fstream>
#endif

namespace fx::stress {

std::size_t residentBytes() {
#ifdef _WIN32
    HeapCompact(GetProcessHeap(), 0);
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.WorkingSetSize;
#else
    malloc_trim(0);
    // statm: total and resident pages.
    std::ifstream statm("/proc/self/statm");
    std::size_t totalPages = 0, residentPages = 0;
    if (!(statm >> totalPages >> residentPages)) return 0;
    return residentPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace fx::stress
