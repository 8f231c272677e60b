#include "Quorvel/Foundation/UrlIntake.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;

TEST(UrlIntake, UrlsWaitForTheFirstListenerThenFlowInOrder) {
    UrlIntake intake;
    QList<QUrl> early;
    for (int i = 0; i < UrlIntake::kMaxWaiting + 4; ++i)
        early << QUrl(QStringLiteral("quorvel://early/%1").arg(i));
    intake.deliver(early);
    EXPECT_EQ(intake.waitingCount(), UrlIntake::kMaxWaiting) << "a few wait, not an unbounded queue";

    QList<QUrl> heard;
    QObject::connect(&intake, &UrlIntake::received, [&](const QUrl& url) { heard << url; });
    EXPECT_TRUE(heard.isEmpty()) << "handed over on the next turn, once the listener is in place";
    QTest::qWait(0);
    ASSERT_EQ(heard.size(), UrlIntake::kMaxWaiting);
    EXPECT_EQ(heard.front(), early.front());
    EXPECT_EQ(heard.back(), early[UrlIntake::kMaxWaiting - 1]);
    EXPECT_EQ(intake.waitingCount(), 0);

    heard.clear();
    intake.deliver({QUrl("quorvel://a"), QUrl("quorvel://b")});
    EXPECT_EQ(heard, (QList<QUrl>{QUrl("quorvel://a"), QUrl("quorvel://b")}));
}
