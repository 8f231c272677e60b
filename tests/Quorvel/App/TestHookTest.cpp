#include "Quorvel/App/TestHook.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Quorvel;

TEST(TestHook, ListsTheAccessibleTextsOfVisibleWidgetsOnly) {
    QWidget window;
    window.setAccessibleName("Panel");
    auto* layout = new QVBoxLayout(&window);
    auto* shown = new QLabel(&window);
    shown->setAccessibleName("Tokens today");
    shown->setAccessibleDescription("12.3k. 1.2M since\nMar 7");
    auto* hidden = new QLabel(&window);
    hidden->setAccessibleName("Hidden card");
    auto* silent = new QLabel("no accessible text", &window);
    layout->addWidget(shown);
    layout->addWidget(hidden);
    layout->addWidget(silent);
    hidden->hide();

    EXPECT_TRUE(TestHook::visibleTexts(&window).isEmpty()); // the window itself is not shown yet
    window.show();
    const QStringList lines = TestHook::visibleTexts(&window);
    EXPECT_EQ(lines, (QStringList{"Panel\t", "Tokens today\t12.3k. 1.2M since Mar 7"}));

    QTemporaryDir folder;
    ASSERT_TRUE(TestHook::writeNow(folder.path()));
    QFile file(folder.filePath(TestHook::kFileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    const QPoint at = shown->mapToGlobal(QPoint(0, 0));
    const QString place =
        QString("@%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(shown->width()).arg(shown->height());
    EXPECT_TRUE(written.contains(("Tokens today\t12.3k. 1.2M since Mar 7\t" + place + "\n").toUtf8()))
        << written.toStdString();
}

TEST(TestHook, IsOffWithoutTheEnvironment) {
    qunsetenv(TestHook::kEnvironment);
    EXPECT_TRUE(TestHook::directory().isEmpty());
    const auto timers = qApp->findChildren<QTimer*>().size();
    TestHook::start();
    EXPECT_EQ(qApp->findChildren<QTimer*>().size(), timers);
}
