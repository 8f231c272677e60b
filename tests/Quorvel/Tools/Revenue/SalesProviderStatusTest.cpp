// A provider's failure reads two ways in the revenue header: beside its mark
// without any pointer, and in the mark's tooltip when the pointer rests.
#include "Quorvel/Tools/Revenue/SalesToolControls.h"
#include "Quorvel/Foundation/QtText.h"
#include "tests/Quorvel/Tools/Revenue/SalesToolFixture.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::SalesFetchError;
using QuorvelKit::SalesProvider;

TEST_F(SalesToolFixture, AFailedProviderReadsWithoutHoveringAndInItsTooltip) {
    keys[SalesProvider::stripe] = "rk";
    makeModel();
    auto& t = makeTool();
    t.show();
    SalesProviderStatus* status = t.providerStatus();
    EXPECT_TRUE(status->caption().isEmpty()) << "nothing failed yet";

    failure = SalesFetchError::badKey();
    QCoro::waitFor(model->refresh());
    QApplication::processEvents();
    ASSERT_EQ(status->caption(), QStringLiteral("Stripe: Key was rejected"));
    frames_->run(1.5);
    Quorvel::Testing::expectSavedPicture(t, QStringLiteral("revenue"), QStringLiteral("provider-failure"));
    // Drawn in orange beside the mark, inside the header.
    EXPECT_GE(status->width(), status->sizeHint().width());
    QImage picture(status->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    status->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    int orange = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = int(SalesProviderStatus::kMark) + 4; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() > 150 && c.green() > 70 && c.green() < 200 && c.blue() < 60) ++orange;
        }
    EXPECT_GT(orange, 30) << "the failure is written beside the mark";

    // The pointer resting on the mark shows the whole failure.
    QuorvelTest::UserInput::hover(status, QPoint(int(SalesProviderStatus::kMark / 2), status->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_EQ(QToolTip::text(), plainTooltip(QStringLiteral("Stripe: Key was rejected")));
    QToolTip::hideText();

    failure.reset();
    QCoro::waitFor(model->refresh());
    EXPECT_TRUE(status->caption().isEmpty()) << "a good refresh clears it";
}
