/*
 * Creates one shared sound object on first use and keeps it.
 */
#include "Quorvel/Platform/EventSound.h"

namespace Quorvel {

EventSound& EventSound::shared() {
    static std::unique_ptr<EventSound> sound = makeCanberraSound();
    return *sound;
}

} // namespace Quorvel
