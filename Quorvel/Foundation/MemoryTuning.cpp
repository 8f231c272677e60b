#include "Quorvel/Foundation/MemoryTuning.h"

#include <malloc.h>

namespace Quorvel::MemoryTuning {

void apply() {
    // Every frame of a tool switch draws into pictures of up to a few
    // megabytes that are freed again within the frame. By default the
    // allocator hands such blocks back to the kernel at once and the next
    // frame faults the same pages in afresh (about 1,500 faults, 10-20 ms of
    // CPU per switch on a virtual machine); kept, they are reused. The
    // blocks kept are at most a panel's worth: the resident size after many
    // switches is about the same either way (80 and 82 MB after ten
    // switches to Revenue).
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

} // namespace Quorvel::MemoryTuning
