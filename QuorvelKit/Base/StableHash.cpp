/*
 * Mixes the bytes into one 64-bit state, reading them as unsigned so that none sign-extends into
 * the high bits.
 */
#include "QuorvelKit/Base/StableHash.h"

namespace QuorvelKit {

std::uint64_t stableHash(std::string_view utf8) {
    std::uint64_t state = 0xcbf29ce484222325ULL;
    for (unsigned char byte : utf8) {
        state ^= byte;
        state *= 0x100000001b3ULL;
    }
    return state;
}

} // namespace QuorvelKit
