// The resident memory of this process, for the soaks' flat-memory check.
#pragma once

#include <cstddef>

namespace fx::stress {

// Bytes of this process held in RAM (the working set on Windows); 0 when unknown. Freed heap
// memory is handed back to the system first, so the figure follows live memory, not the
// allocator's high-water mark.
std::size_t residentBytes();

}  // namespace fx::stress
