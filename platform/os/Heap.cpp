// The process heap's settings (see Heap.h).
#include "platform/os/Heap.h"

#include <malloc.h>

namespace platform {

void KeepFreedMemoryForNextLists() {
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
}

}  // namespace platform
