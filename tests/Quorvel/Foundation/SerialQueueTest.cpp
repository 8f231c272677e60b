#include "Quorvel/Foundation/SerialQueue.h"

#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace Quorvel;
using namespace std::chrono_literals;

TEST(SerialQueue, RunsJobsInOrderOnOneWorkerThreadStartedLazily) {
    SerialQueue queue("app.quorvel.test");
    EXPECT_FALSE(queue.isRunning());
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 50; ++i) {
        queue.async([&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    }
    EXPECT_TRUE(queue.isRunning());
    queue.waitUntilIdle();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
    for (auto id : threads) {
        EXPECT_EQ(id, threads.front());
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(SerialQueue, WorkerStopsWhenIdleAndRestartsOnTheNextJob) {
    SerialQueue queue("idle-test", 20ms);
    std::atomic<int> runs = 0;
    queue.async([&] { ++runs; });
    queue.waitUntilIdle();
    for (int i = 0; i < 200 && queue.isRunning(); ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(queue.isRunning());
    queue.async([&] { ++runs; });
    queue.waitUntilIdle();
    EXPECT_EQ(runs, 2);
}

TEST(SerialQueue, DestructorFinishesQueuedJobs) {
    std::atomic<int> runs = 0;
    {
        SerialQueue queue("drain");
        for (int i = 0; i < 10; ++i) {
            queue.async([&] {
                std::this_thread::sleep_for(1ms);
                ++runs;
            });
        }
    }
    EXPECT_EQ(runs, 10);
}

TEST(SerialQueue, ResultComesBackOnTheMainThreadUnlessTheContextIsGone) {
    SerialQueue queue("results");
    QObject context;
    int result = 0;
    bool onMain = false;
    queue.async([] { return 6 * 7; }, &context,
                [&](int value) {
                    result = value;
                    onMain = QThread::currentThread() == qApp->thread();
                });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result != 0; }, 2000));
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(onMain);

    // A move-only result and a context destroyed before delivery.
    bool delivered = false;
    auto doomed = std::make_unique<QObject>();
    queue.async([] { return std::make_unique<int>(1); }, doomed.get(),
                [&](std::unique_ptr<int>) { delivered = true; });
    queue.waitUntilIdle();
    doomed.reset();
    // Results come back in order: the next one's arrival shows the doomed
    // one had its chance to be delivered.
    bool next = false;
    queue.async([] { return 0; }, &context, [&](int) { next = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return next; }, 2000));
    EXPECT_FALSE(delivered);
}

TEST(SerialQueue, AJobThatThrowsIsContainedAndTheQueueGoesOn) {
    SerialQueue queue("throwing");
    std::atomic<int> runs = 0;
    queue.async([] { throw std::ios_base::failure("basic_filebuf::underflow error reading the file"); });
    queue.async([] { throw 42; });
    queue.async([&] { ++runs; });
    queue.waitUntilIdle();
    EXPECT_EQ(runs, 1);
}
