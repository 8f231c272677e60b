#include "Quorvel/Design/Widgets/FadeAway.h"
#include "tests/support/MotionFixture.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {
class FadeAwayTest : public MotionFixture {};
} // namespace

TEST_F(FadeAwayTest, StandsInForTheViewUntilItsPictureHasFaded) {
    QWidget window;
    window.resize(100, 100);
    auto* view = new QWidget(&window);
    view->setGeometry(10, 10, 50, 50);
    window.show();
    QPointer<QWidget> gone = view;
    QPointer<FadeAway> standIn = FadeAway::replace(view, 0.25);
    ASSERT_TRUE(standIn);
    EXPECT_EQ(standIn->geometry(), QRect(10, 10, 50, 50));
    EXPECT_TRUE(standIn->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gone) << "the view itself goes at once";
    frames_->run(0.1);
    EXPECT_GT(standIn->opacity(), 0);
    EXPECT_LT(standIn->opacity(), 1);
    frames_->run(0.2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(standIn) << "and its stand-in once faded";
    EXPECT_FALSE(driver().isTicking());

    // Under Reduce Motion nothing stands in.
    auto* other = new QWidget(&window);
    other->setGeometry(10, 10, 50, 50);
    other->show();
    driver().setReduceMotion(true);
    EXPECT_EQ(FadeAway::replace(other, 0.25), nullptr);
    driver().setReduceMotion(false);
}
