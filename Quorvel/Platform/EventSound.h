#pragma once
// Short event sounds from the desktop's sound theme, by freedesktop event
// id ("complete", "dialog-warning", ...). A theme without the sound, or a
// desktop without a sound server, plays nothing.
#include <memory>
#include <string>

namespace Quorvel {

class EventSound {
public:
    virtual ~EventSound() = default;
    virtual void play(const std::string& eventId) = 0;
};

// libcanberra; its context opens on the first sound.
std::unique_ptr<EventSound> makeCanberraSound();

} // namespace Quorvel
