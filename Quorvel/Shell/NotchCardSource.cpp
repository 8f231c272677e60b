/*
 * Sizes an alert card from the closed notch.
 */
#include "Quorvel/Shell/NotchCardSource.h"
#include <algorithm>

namespace Quorvel {

QuorvelKit::Size NotchCardSource::alertCardSize(QuorvelKit::Size closed) {
    // Closed widths below 284 all give 500.
    return {std::max(closed.width + 216, 500.0), closed.height + 84};
}

} // namespace Quorvel
