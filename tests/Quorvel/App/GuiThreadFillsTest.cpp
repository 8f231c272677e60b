// The application's global thread pool runs what the interface thread hands
// it in place (the painter's slices); other threads and other pools work as
// Qt made them.
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(GuiThreadFills, TheInterfaceThreadRunsItsPoolWorkInPlaceOthersHandItOver) {
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    QThread* const interface = QThread::currentThread();

    // From the interface thread: done, on it, before start() returns.
    QThread* ranOn = nullptr;
    QThreadPool::globalInstance()->start([&] { ranOn = QThread::currentThread(); });
    EXPECT_EQ(ranOn, interface);

    // From another thread: on one of the pool's threads.
    std::atomic<bool> onPoolThread{false};
    QSemaphore done;
    std::thread([&] {
        QThreadPool::globalInstance()->start([&] {
            onPoolThread = QThreadPool::globalInstance()->contains(QThread::currentThread());
            done.release();
        });
    }).join();
    ASSERT_TRUE(done.tryAcquire(1, 10000));
    EXPECT_TRUE(onPoolThread);

    // A pool of one's own, from the interface thread: on its thread.
    QThreadPool own;
    std::atomic<QThread*> ownThread{nullptr};
    own.start([&] { ownThread = QThread::currentThread(); });
    ASSERT_TRUE(own.waitForDone(10000));
    EXPECT_NE(ownThread.load(), interface);
}

// The painter's slices of a large fill reach the same path: with the
// pool's only thread held by another job, a fill on the interface thread
// still completes while the job holds it (handed over, it would wait).
TEST(GuiThreadFills, APainterFillOnTheInterfaceThreadWaitsForNoPoolThread) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore started, release, filled;
    std::atomic<bool> held{true};
    std::thread([&] {
        pool->start([&] {
            started.release();
            release.acquire();
            held = false;
        });
    }).join();
    ASSERT_TRUE(started.tryAcquire(1, 10000));
    // Let go of the job after a while in any case, so a fill that waits
    // for the pool ends (and fails) instead of hanging.
    std::thread watchdog([&] {
        (void)filled.tryAcquire(1, 3000);
        release.release();
    });

    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(image.rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath disc;
    disc.addEllipse(QRectF(10.5, 10.5, 780, 580));
    painter.fillPath(disc, QColor(255, 149, 0, 200));
    painter.end();
    const bool stillHeld = held;
    filled.release();

    watchdog.join();
    ASSERT_TRUE(pool->waitForDone(10000));
    pool->setMaxThreadCount(before);
    EXPECT_TRUE(stillHeld) << "the fill waited for the pool's thread";
    EXPECT_EQ(qAlpha(image.pixel(400, 300)), 200);
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
}

} // namespace
