// The shared pointer-and-keys helper must see what a user sees: a control
// under a widget that lets the mouse through is unreachable, a covered
// control is unreachable, and clicks and keys arrive through the window.
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct UserInputWindow {
    QWidget window;
    QWidget* passThrough = new QWidget(&window);
    QPushButton* inside = new QPushButton(QStringLiteral("Inside"), passThrough);
    QPushButton* free = new QPushButton(QStringLiteral("Free"), &window);
    QLineEdit* field = new QLineEdit(&window);
    UserInputWindow() {
        window.resize(300, 200);
        passThrough->setGeometry(0, 0, 150, 100);
        passThrough->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->setGeometry(10, 10, 100, 30);
        inside->setAccessibleName(QStringLiteral("Inside"));
        free->setGeometry(160, 10, 100, 30);
        free->setAccessibleName(QStringLiteral("Free"));
        field->setGeometry(10, 120, 200, 30);
        field->setAccessibleName(QStringLiteral("Field"));
        window.show();
        QApplication::processEvents();
    }
};

} // namespace

TEST(UserInputTest, ControlsUnderAMouseTransparentParentAreUnreachable) {
    UserInputWindow w;
    EXPECT_TRUE(QuorvelTest::UserInput::reachable(w.free));
    EXPECT_FALSE(QuorvelTest::UserInput::reachable(w.inside));
    const QStringList unreachable = QuorvelTest::UserInput::unreachableControls(&w.window);
    ASSERT_EQ(unreachable.size(), 1);
    EXPECT_TRUE(unreachable.first().contains(QStringLiteral("\"Inside\"")));
}

TEST(UserInputTest, ClicksAndKeysArriveThroughTheWindow) {
    UserInputWindow w;
    int clicks = 0;
    QObject::connect(w.free, &QPushButton::clicked, [&] { ++clicks; });
    QuorvelTest::UserInput::click(w.free);
    EXPECT_EQ(clicks, 1);
    // A click into the field gives it the keyboard; typing goes there.
    QuorvelTest::UserInput::click(w.field);
    QuorvelTest::UserInput::type(&w.window, QStringLiteral("Hi there 1.5"));
    EXPECT_EQ(w.field->text(), QStringLiteral("Hi there 1.5"));
    QuorvelTest::UserInput::key(&w.window, Qt::Key_Backspace);
    EXPECT_EQ(w.field->text(), QStringLiteral("Hi there 1."));
}

TEST(UserInputTest, HoverEntersAndLeaves) {
    UserInputWindow w;
    QuorvelTest::UserInput::hover(w.free);
    EXPECT_TRUE(w.free->underMouse());
    QuorvelTest::UserInput::hover(w.field);
    EXPECT_FALSE(w.free->underMouse());
    EXPECT_TRUE(w.field->underMouse());
    QuorvelTest::UserInput::leaveWindow(&w.window);
    EXPECT_FALSE(w.field->underMouse());
    // Coming back into the window enters the widget under the pointer.
    QuorvelTest::UserInput::hover(w.free);
    EXPECT_TRUE(w.free->underMouse());
}
