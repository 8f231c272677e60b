/*
 * Suspends the calling coroutine until a main queue timer finishes its gate and resumes it.
 */
#include "Quorvel/Features/Voice/VoiceWait.h"

namespace Quorvel::VoiceWait {

QCoro::Task<> sleep(double seconds) {
    auto gate = std::make_shared<Gate<bool>>();
    gate->timeout = MainQueue::after(boundedLimit(seconds), [gate] { gate->finish(true); });
    co_await gate->wait();
}

} // namespace Quorvel::VoiceWait
