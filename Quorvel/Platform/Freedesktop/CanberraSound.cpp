#include "Quorvel/Platform/EventSound.h"
#include "Quorvel/Platform/ThemeSound.h"

#include <QString>

namespace Quorvel {

namespace {

// The alerts' sounds go through the process's one sound connection, one at
// a time, with the timers' sounds.
class CanberraSound : public EventSound {
public:
    void play(const std::string& eventId) override {
        ThemeSound::playThroughSharedOutput(QString::fromStdString(eventId));
    }
};

} // namespace

std::unique_ptr<EventSound> makeCanberraSound() {
    return std::make_unique<CanberraSound>();
}

} // namespace Quorvel
