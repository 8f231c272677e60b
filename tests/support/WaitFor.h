#pragma once
// Waiting in tests for something the event loop brings: a D-Bus reply, an
// HTTP answer, a settled animation.
#include <functional>

namespace QuorvelTest {

// Runs the event loop until `done` holds or `ms` milliseconds have passed;
// returns whether it holds.
bool waitFor(const std::function<bool()>& done, int ms = 5000);

} // namespace QuorvelTest
