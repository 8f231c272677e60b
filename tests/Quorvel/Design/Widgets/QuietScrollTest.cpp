#include "Quorvel/Design/Widgets/QuietScroll.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

// What stands behind a list: a solid colour the list must leave as it is.
class Behind : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(200, 30, 40)); }
};

// A row that draws nothing of its own.
class BareRow : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {100, 30}; }
};

} // namespace

// A quiet scroll paints nothing behind its content, whether the content is
// a column of rows or a widget set as it stands, and the rows inside keep
// the application's style: a style sheet on the scroll would put each of
// them under the style-sheet style, whose polish made a long list slow to
// show.
TEST(QuietScroll, PaintsNothingBehindItsContentAndLeavesItsRowsTheApplicationStyle) {
    Behind host;
    host.resize(240, 120);
    QScrollArea* column = makeQuietScroll(&host);
    column->setGeometry(0, 0, 120, 120);
    QWidget* columnHost = nullptr;
    QVBoxLayout* list = addScrollColumn(column, 4, &columnHost);
    std::vector<QWidget*> rows;
    for (int i = 0; i < 6; ++i) {
        rows.push_back(new BareRow(columnHost));
        list->addWidget(rows.back());
    }
    QScrollArea* grid = makeQuietScroll(&host, false);
    grid->setGeometry(120, 0, 120, 120);
    auto* content = new QWidget;
    content->resize(120, 300);
    setQuietContent(grid, content);
    host.show();
    QApplication::processEvents();

    QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    host.render(&image);
    int other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != QColor(200, 30, 40).rgb()) ++other;
    EXPECT_EQ(other, 0) << "the scroll painted over what is behind it";

    for (QWidget* row : rows)
        EXPECT_EQ(row->style(), QApplication::style());
    EXPECT_EQ(content->style(), QApplication::style());
}
