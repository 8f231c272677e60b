#include "tests/support/ShapingCount.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>

namespace {
std::atomic<std::uint64_t> calls{0};

using ShapeFull = int (*)(void*, void*, const void*, unsigned, const char* const*);
ShapeFull realShapeFull() {
    static const ShapeFull real = reinterpret_cast<ShapeFull>(dlsym(RTLD_NEXT, "hb_shape_full"));
    if (!real) std::abort(); // no HarfBuzz behind Qt: nothing could be shaped
    return real;
}
} // namespace

// Qt's text engine reaches HarfBuzz through this symbol; the executable's
// definition comes first in the lookup, so every shaping passes here.
extern "C" int hb_shape_full(void* font, void* buffer, const void* features, unsigned numFeatures,
                             const char* const* shaperList) {
    calls.fetch_add(1, std::memory_order_relaxed);
    return realShapeFull()(font, buffer, features, numFeatures, shaperList);
}

namespace QuorvelTest {

std::uint64_t shapingCalls() {
    return calls.load(std::memory_order_relaxed);
}

} // namespace QuorvelTest
