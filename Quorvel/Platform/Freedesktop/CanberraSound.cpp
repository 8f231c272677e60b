#include "Quorvel/Platform/EventSound.h"

#include <canberra.h>

namespace Quorvel {

namespace {

class CanberraSound : public EventSound {
public:
    ~CanberraSound() override {
        if (context_) ca_context_destroy(context_);
    }

    void play(const std::string& eventId) override {
        // The context connects to the sound server: only once a sound is wanted.
        if (!context_ && !failed_) {
            if (ca_context_create(&context_) != CA_SUCCESS) {
                context_ = nullptr;
                failed_ = true;
            } else {
                ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Quorvel", CA_PROP_APPLICATION_ID,
                                        "app.quorvel.Quorvel", nullptr);
            }
        }
        if (!context_) return;
        // Asynchronous; a missing sound is simply not played.
        ca_context_play(context_, 0, CA_PROP_EVENT_ID, eventId.c_str(), nullptr);
    }

private:
    ca_context* context_ = nullptr;
    bool failed_ = false;
};

} // namespace

std::unique_ptr<EventSound> makeCanberraSound() {
    return std::make_unique<CanberraSound>();
}

} // namespace Quorvel
