// The store on its real worker threads: a shortcut that takes longer than
// any usual wait still reports its status.
#include "tests/Quorvel/Tools/Shortcuts/ShortcutsFixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Quorvel;

class ShortcutsModelIntegration : public ShortcutsFixture {};

TEST_F(ShortcutsModelIntegration, ARunPastThirtySecondsStillReportsItsStatus) {
    script("Slow", "sleep 31; echo finally; exit 7");
    ShortcutsModel m(ShortcutRunner(folder), *defaults, *clock, live);
    QEventLoop loop;
    std::optional<ShortcutExec> result;
    QElapsedTimer timer;
    timer.start();
    m.runNamed("Slow", [&](const ShortcutExec& r) {
        result = r;
        loop.quit();
    });
    QTimer::singleShot(90'000, &loop, &QEventLoop::quit); // a hang fails instead of stalling the suite
    loop.exec();
    ASSERT_TRUE(result);
    EXPECT_GE(timer.elapsed(), 30'000);
    EXPECT_EQ(result->status, 7);
    EXPECT_EQ(result->output, "finally\n");
    EXPECT_EQ(m.outcome("Slow"), false);
    EXPECT_TRUE(m.running().empty());
}
