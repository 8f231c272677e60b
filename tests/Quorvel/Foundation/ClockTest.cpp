#include "Quorvel/Foundation/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Quorvel;

namespace {

// Installs a virtual clock for one test and restores the system clock after.
struct VirtualClockTest : ::testing::Test {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    void SetUp() override { Clock::install(clock); }
    void TearDown() override { Clock::install(nullptr); }
};

} // namespace

TEST_F(VirtualClockTest, RunsDueItemsInTimeOrderAtTheirOwnTime) {
    std::vector<std::pair<std::string, double>> log;
    double start = clock->uptime();
    auto record = [&](std::string name) {
        return [&, name] { log.emplace_back(name, clock->uptime() - start); };
    };
    MainQueue::after(3, record("c"));
    MainQueue::after(1, record("a"));
    MainQueue::after(2, record("b1"));
    MainQueue::after(2, record("b2")); // same time: scheduling order
    MainQueue::after(10, record("late"));

    clock->advance(0.5);
    EXPECT_TRUE(log.empty());
    clock->advance(2.5);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], std::make_pair(std::string("a"), 1.0));
    EXPECT_EQ(log[1], std::make_pair(std::string("b1"), 2.0));
    EXPECT_EQ(log[2], std::make_pair(std::string("b2"), 2.0));
    EXPECT_EQ(log[3], std::make_pair(std::string("c"), 3.0));
    EXPECT_EQ(clock->uptime() - start, 3.0);
    EXPECT_EQ(clock->pendingCount(), 1);
}

TEST_F(VirtualClockTest, WallTimeMovesWithAdvanceAndJumpsWithSetNow) {
    auto t0 = clock->now();
    QuorvelKit::Date seen;
    MainQueue::after(4, [&] { seen = clock->now(); });
    clock->advance(10);
    EXPECT_EQ(seen.secondsSince(t0), 4.0);
    EXPECT_EQ(clock->now().secondsSince(t0), 10.0);

    double up = clock->uptime();
    int runs = 0;
    MainQueue::after(1, [&] { ++runs; });
    clock->setNow(QuorvelKit::Date::fromUnix(0));
    EXPECT_EQ(clock->now().unixSeconds, 0.0);
    EXPECT_EQ(clock->uptime(), up);
    EXPECT_EQ(runs, 0);
}

TEST_F(VirtualClockTest, WorkScheduledDuringAdvanceRunsWhenItFallsInTheWindow) {
    std::vector<std::string> log;
    MainQueue::after(1, [&] {
        log.push_back("first");
        MainQueue::after(0, [&] { log.push_back("next turn"); });
        MainQueue::after(2, [&] { log.push_back("inside"); });
        MainQueue::after(5, [&] { log.push_back("outside"); });
    });
    clock->advance(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "next turn", "inside"}));
    clock->advance(2.9);
    EXPECT_EQ(log.size(), 3u);
    clock->advance(0.1);
    EXPECT_EQ(log.back(), "outside");
}

TEST_F(VirtualClockTest, ZeroAdvanceRunsWorkDueNow) {
    int runs = 0;
    MainQueue::after(0, [&] { ++runs; });
    MainQueue::after(-5, [&] { ++runs; }); // a negative delay means "now"
    EXPECT_EQ(runs, 0);
    clock->advance(0);
    EXPECT_EQ(runs, 2);
}

TEST_F(VirtualClockTest, RepeatingWorkReArmsUntilCancelled) {
    std::vector<double> times;
    double start = clock->uptime();
    auto handle = MainQueue::every(2, [&] { times.push_back(clock->uptime() - start); });
    clock->advance(7);
    EXPECT_EQ(times, (std::vector<double>{2, 4, 6}));
    EXPECT_TRUE(handle->isPending());
    handle->cancel();
    handle->cancel(); // idempotent
    EXPECT_TRUE(handle->isCancelled());
    EXPECT_FALSE(handle->isPending());
    clock->advance(10);
    EXPECT_EQ(times.size(), 3u);
    EXPECT_EQ(clock->pendingCount(), 0);
}

TEST_F(VirtualClockTest, RepeatingWorkCanCancelItselfAndOthers) {
    int ticks = 0;
    WorkHandle self;
    self = MainQueue::every(1, [&] {
        if (++ticks == 3) self->cancel();
    });
    int other = 0;
    auto victim = MainQueue::after(2.5, [&] { ++other; });
    MainQueue::after(2, [&] { victim->cancel(); });
    clock->advance(10);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(clock->pendingCount(), 0);
}

TEST_F(VirtualClockTest, HandleStatesAndDroppedHandlesStillRun) {
    int runs = 0;
    MainQueue::after(1, [&] { ++runs; }); // handle dropped at once
    auto kept = MainQueue::after(1, [&] { ++runs; });
    EXPECT_TRUE(kept->isPending());
    EXPECT_FALSE(kept->isCancelled());
    clock->advance(1);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(kept->isPending());
    EXPECT_FALSE(kept->isCancelled());
    kept->cancel(); // after it ran: nothing to call off
    EXPECT_FALSE(kept->isCancelled());
}

TEST_F(VirtualClockTest, CancellingReleasesTheWorksCaptures) {
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    auto handle = MainQueue::after(5, [token] {});
    token.reset();
    EXPECT_FALSE(watch.expired());
    handle->cancel();
    EXPECT_TRUE(watch.expired());
}

TEST(ClockShared, InstallAndRestore) {
    auto virt = std::make_shared<VirtualClock>(QuorvelKit::Date::fromUnix(42));
    Clock::install(virt);
    EXPECT_EQ(&Clock::shared(), virt.get());
    EXPECT_EQ(Clock::shared().now().unixSeconds, 42.0);
    Clock::install(nullptr);
    EXPECT_NE(&Clock::shared(), virt.get());
    // The system clock tells real time.
    EXPECT_GT(Clock::shared().now().unixSeconds, 1.6e9);
    double a = Clock::shared().uptime();
    double b = Clock::shared().uptime();
    EXPECT_LE(a, b);
}

TEST(ClockShared, DestroyedVirtualClockNeverRunsItsPendingWork) {
    int runs = 0;
    WorkHandle handle;
    {
        VirtualClock clock;
        handle = clock.after(1, [&] { ++runs; });
    }
    EXPECT_FALSE(handle->isPending());
    handle->cancel();
    EXPECT_EQ(runs, 0);
}

// The system clock over real QTimers, with short delays.
TEST(SystemClock, AfterAndEveryRunOnTheMainThreadThroughTheEventLoop) {
    Clock& clock = Clock::shared();
    auto timersOnApp = [] {
        return qApp->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly).size();
    };
    auto timersBefore = timersOnApp();
    QElapsedTimer elapsed;
    elapsed.start();
    bool ran = false;
    qint64 ranAt = 0;
    auto once = clock.after(0.05, [&] {
        ran = true;
        ranAt = elapsed.elapsed();
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
    });
    EXPECT_TRUE(once->isPending());
    EXPECT_FALSE(ran); // never synchronously
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 2000));
    EXPECT_GE(ranAt, 45);
    EXPECT_FALSE(once->isPending());

    int ticks = 0;
    WorkHandle repeating;
    repeating = clock.every(0.01, [&] {
        if (++ticks == 3) repeating->cancel();
    });
    bool cancelledRan = false;
    clock.after(0.01, [&] { cancelledRan = true; })->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return repeating->isCancelled(); }, 2000));
    // A later timer firing shows the cancelled ones had their chance to run.
    bool later = false;
    auto laterWork = clock.after(0.05, [&] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }, 2000));
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(cancelledRan);
    // Nothing is left scheduled: every timer was torn down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(timersOnApp(), timersBefore);
}

TEST(SystemClock, WorkScheduledFromAnotherThreadRunsOnTheMainThread) {
    bool ran = false;
    bool onMain = false;
    WorkHandle handle;
    std::thread worker([&] {
        handle = Clock::shared().after(0, [&] {
            ran = true;
            onMain = QThread::currentThread() == qApp->thread();
        });
    });
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 2000));
    EXPECT_TRUE(onMain);
}
