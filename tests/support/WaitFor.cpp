/*
 * Polls the condition through Qt Test, so `done` may run many times.
 */
#include "tests/support/WaitFor.h"

#include <QTest>

namespace QuorvelTest {

bool waitFor(const std::function<bool()>& done, int ms) {
    return QTest::qWaitFor(done, ms);
}

} // namespace QuorvelTest
