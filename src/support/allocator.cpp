#include "support/allocator.h"

#include <malloc.h>

namespace tavorin::support {

void tune_allocator() {
  mallopt(M_ARENA_MAX, 2);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
  mallopt(M_TOP_PAD, 32 * 1024 * 1024);
  // A fixed threshold, so big blocks do not raise it and turn the trim off.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
}

}  // namespace tavorin::support
