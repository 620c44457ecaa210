#include "platform/core/ProcessInfo.h"

#include <unistd.h>

#include <cstdio>
#ifdef __EMSCRIPTEN__
#include <emscripten/heap.h>
#endif

namespace ringfall::platform {

size_t ResidentMemoryBytes() {
#ifdef __EMSCRIPTEN__
  // A WebAssembly memory only grows, and all of it is the game's.
  return emscripten_get_heap_size();
#else
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  int n = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  if (n != 2) return 0;
  long page = sysconf(_SC_PAGESIZE);
  return static_cast<size_t>(resident) * static_cast<size_t>(page > 0 ? page : 4096);
#endif
}

}  // namespace ringfall::platform
