#pragma once
#include <cstddef>

namespace ringfall::platform {

// The memory the process holds in RAM now (resident set), in bytes; 0 when unknown.
size_t ResidentMemoryBytes();

}  // namespace ringfall::platform
