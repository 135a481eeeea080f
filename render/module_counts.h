// The library-wide counts that decide whether the library may be unloaded.
#pragma once

#include <atomic>

namespace jobscribe::module_counts {

// Changed by IClassFactory::LockServer.
inline std::atomic<long> locks{0};
// Plug-in objects alive.
inline std::atomic<long> objects{0};

inline void LockServer(bool lock) { lock ? ++locks : --locks; }

}  // namespace jobscribe::module_counts
