// Tooltips that show outside text (a file's name on the shelf, a to-do's
// title, a shortcut's name) read as the text itself when the pointer rests
// on them, however much the text looks like markup.
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Shelf/ShelfStore.h"
#include "Quorvel/Tools/Shelf/ShelfTool.h"
#include "Quorvel/Tools/Shortcuts/ShortcutTile.h"
#include "Quorvel/Tools/Todos/TodosTool.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Quorvel;

namespace {

// What a person reads in the tooltip on screen: the label's text as Qt
// lays it out (rich text when it looks like markup, as Qt decides).
QString tooltipAsShown() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* label = qobject_cast<QLabel*>(w);
        if (!label || !label->isVisible() || !w->inherits("QTipLabel")) continue;
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (!rich) return label->text();
        QTextDocument document;
        document.setHtml(label->text());
        return document.toPlainText();
    }
    return QStringLiteral("(no tooltip shown)");
}

struct TooltipCase {
    const char* name;
    QString expected; // what the tooltip must read
    std::function<QWidget*(QWidget* parent)> make;
};

} // namespace

TEST(OutsideTextTooltip, MarkupInOutsideTextIsShownAsWritten) {
    const QString markup = QStringLiteral("<h1 style=\"color:red\">URGENT invoice.pdf");
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    LiveStatus live;
    ShelfStore shelf(dir.filePath(QStringLiteral("Shelf")), defaults, live);
    ShelfThumbnails thumbnails;

    const std::vector<TooltipCase> cases = {
        {"shelf tile", markup,
         [&](QWidget* parent) -> QWidget* {
             ShelfItem item;
             item.folder = dir.filePath(QStringLiteral("Shelf/6F9619FF-8B86-D011-B42D-00C04FC964FF"));
             item.path = item.folder + QLatin1Char('/') + markup;
             item.bytes = 10;
             return new ShelfTile(item, Qt::blue, shelf, thumbnails, parent);
         }},
        {"to-do row", markup,
         [&](QWidget* parent) -> QWidget* {
             QuorvelKit::TodoItem item{
                 "6F9619FF-8B86-D011-B42D-00C04FC964FF", markup.toStdString(), false, false, {}};
             return new TodoRow(item, false, Qt::blue, {}, {}, {}, parent);
         }},
        {"to-do title over two lines", QStringLiteral("Call <b>Ann</b>\nthen  <i>Bo</i>"),
         [&](QWidget* parent) -> QWidget* {
             QuorvelKit::TodoItem item{"6F9619FF-8B86-D011-B42D-00C04FC964FF",
                                       "Call <b>Ann</b>\nthen  <i>Bo</i>",
                                       false,
                                       false,
                                       {}};
             return new TodoRow(item, false, Qt::blue, {}, {}, {}, parent);
         }},
        {"shortcut tile", QStringLiteral("Run ") + markup,
         [&](QWidget* parent) -> QWidget* { return new ShortcutTile(markup, Qt::blue, {}, {}, parent); }},
    };
    int step = 0;
    for (const TooltipCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(420, 120);
        QWidget* shown = c.make(&window);
        shown->setGeometry(10, 10, 380, 60);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Each case rests the pointer somewhere new: a pointer that has not
        // moved asks for no tooltip.
        QuorvelTest::UserInput::hover(shown, QPoint(40 + 9 * step++, 30));
        ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000)) << "no tooltip appeared";
        EXPECT_EQ(tooltipAsShown(), c.expected);
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 1000));
    }
}
