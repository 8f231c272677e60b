#include "Quorvel/Platform/EventSound.h"
#include "Quorvel/Platform/ThemeSound.h"

#include <QString>

namespace Quorvel {

namespace {

// The alerts' sounds go through the process's one sound connection with the
// timers' sounds; an alert's sound is let go while another alert's plays,
// never a timer's.
class CanberraSound : public EventSound {
public:
    void play(const std::string& eventId) override {
        ThemeSound::playUnlessBusy(QString::fromStdString(eventId));
    }
};

} // namespace

std::unique_ptr<EventSound> makeCanberraSound() {
    return std::make_unique<CanberraSound>();
}

} // namespace Quorvel
