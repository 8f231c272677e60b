#include "tests/support/UserInput.h"

#include "Quorvel/Design/Widgets/Component.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace QuorvelTest::UserInput {

namespace {

QString describe(const QWidget* w) {
    if (!w) return QStringLiteral("nothing");
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->accessibleName().isEmpty()) text += QStringLiteral(" \"%1\"").arg(w->accessibleName());
    if (!w->objectName().isEmpty()) text += QStringLiteral(" (%1)").arg(w->objectName());
    return text;
}

// The window a user's events for `target` arrive at, and `local` in its
// coordinates. Null (and a test failure) when the window is not on screen.
QWindow* windowFor(const QWidget* target, QPoint local, QPoint* inWindow) {
    const QWidget* top = target->window();
    QWindow* window = top->windowHandle();
    if (!window || !top->isVisible()) {
        ADD_FAILURE() << "the window of " << describe(target).toStdString() << " is not shown";
        return nullptr;
    }
    // A user meets the window once it is on screen: a window shown a moment
    // ago takes events only after it is exposed.
    if (!window->isExposed() && !QTest::qWaitForWindowExposed(window, 2000)) {
        ADD_FAILURE() << "the window of " << describe(target).toStdString() << " never came on screen";
        return nullptr;
    }
    // A user acts on what the window shows once the event loop has run:
    // what was posted is handled and the layouts asked for are done before
    // the window is drawn, so before a user can point at anything.
    QApplication::processEvents();
    settleLayouts();
    if (inWindow) *inWindow = target->mapTo(top, local);
    return window;
}

// The window the pointer last left (leaveWindow). The window system tells
// a window when the pointer comes back before it reports any motion in it,
// so the next move there first brings the enter.
QPointer<QWindow>& leftWindow() {
    static QPointer<QWindow> window;
    return window;
}

void moveTo(QWindow* window, QPoint at) {
    if (leftWindow() == window) {
        leftWindow() = nullptr;
        QEnterEvent enter(at, at, window->mapToGlobal(at));
        QApplication::sendEvent(window, &enter);
    }
    QTest::mouseMove(window, at);
}

bool isInside(const QWidget* hit, const QWidget* target) {
    for (const QWidget* w = hit; w; w = w->parentWidget()) {
        if (w == target) return true;
        if (w->isWindow()) break;
    }
    return false;
}

bool isControl(const QWidget* w) {
    if (auto* c = dynamic_cast<const Quorvel::Component*>(w)) return c->hasAction();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

void collectControls(const QWidget* w, QList<QWidget*>& out) {
    for (QObject* child : w->children()) {
        auto* c = qobject_cast<QWidget*>(child);
        if (!c || c->isWindow() || !c->isVisible()) continue;
        if (c->isEnabled() && !c->accessibleName().isEmpty() && isControl(c) && !c->rect().isEmpty())
            out << c;
        collectControls(c, out);
    }
}

} // namespace

void settleLayouts() {
    // A layout done can ask its parent's layout again; each pass sends only
    // the requests posted before it, so a deep tree takes a few passes.
    for (int pass = 0; pass < 12; ++pass)
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QWidget* widgetUnder(const QWidget* target, QPoint local) {
    QWidget* top = target->window();
    const QPoint at = target->mapTo(top, local);
    if (!top->rect().contains(at)) return nullptr;
    QWidget* hit = top->childAt(at);
    return hit ? hit : top;
}

QWidget* widgetUnder(const QWidget* target) {
    return widgetUnder(target, target->rect().center());
}

bool reachable(const QWidget* target, QString* whyNot) {
    if (!target->isVisible()) {
        if (whyNot) *whyNot = QStringLiteral("hidden");
        return false;
    }
    QWidget* hit = widgetUnder(target);
    if (isInside(hit, target)) return true;
    if (whyNot) *whyNot = QStringLiteral("a click at its centre reaches %1").arg(describe(hit));
    return false;
}

void hover(QWidget* target) {
    hover(target, target->rect().center());
}

void hover(QWidget* target, QPoint local) {
    QPoint at;
    QWindow* window = windowFor(target, local, &at);
    if (!window) return;
    moveTo(window, at);
    QApplication::processEvents();
}

void leaveWindow(QWidget* target) {
    QWidget* top = target->window();
    QWindow* window = top->windowHandle();
    if (!window) return;
    // What the window system sends when the pointer crosses the window's
    // edge: the window hands the leave to the widgets it last entered.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window, &leave);
    leftWindow() = window;
    QApplication::processEvents();
}

void click(QWidget* target, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    click(target, target->rect().center(), button, modifiers);
}

void click(QWidget* target, QPoint local, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    QPoint at;
    QWindow* window = windowFor(target, local, &at);
    if (!window) return;
    QWidget* hit = widgetUnder(target, local);
    if (!isInside(hit, target)) {
        ADD_FAILURE() << "a click on " << describe(target).toStdString() << " reaches "
                      << describe(hit).toStdString() << " instead";
        return;
    }
    moveTo(window, at);
    QTest::mouseClick(window, button, modifiers, at);
    QApplication::processEvents();
}

void doubleClick(QWidget* target, QPoint local) {
    QPoint at;
    QWindow* window = windowFor(target, local, &at);
    if (!window) return;
    moveTo(window, at);
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

void clickAt(QWidget* window, QPoint inWindow, Qt::MouseButton button) {
    QPoint at;
    QWindow* handle = windowFor(window->window(), window->mapTo(window->window(), inWindow), &at);
    if (!handle) return;
    moveTo(handle, at);
    QTest::mouseClick(handle, button, {}, at);
    QApplication::processEvents();
}

void drag(QWidget* target, QPoint fromLocal, QPoint toLocal, int steps) {
    QPoint from;
    QWindow* window = windowFor(target, fromLocal, &from);
    if (!window) return;
    const QPoint to = target->mapTo(target->window(), toLocal);
    moveTo(window, from);
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(window, from + (to - from) * i / steps);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    QApplication::processEvents();
}

void key(QWidget* anyWidgetInWindow, Qt::Key k, Qt::KeyboardModifiers modifiers) {
    QWindow* window = windowFor(anyWidgetInWindow, {}, nullptr);
    if (!window) return;
    QTest::keyClick(window, k, modifiers);
    QApplication::processEvents();
}

void type(QWidget* anyWidgetInWindow, const QString& text) {
    QWindow* window = windowFor(anyWidgetInWindow, {}, nullptr);
    if (!window) return;
    for (const QChar c : text) {
        // Printable ASCII has key codes equal to its upper-case code point.
        Qt::Key k = Qt::Key_unknown;
        if (c == QLatin1Char('\n'))
            k = Qt::Key_Return;
        else if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            k = Qt::Key(c.toUpper().unicode());
        const QString sent = c == QLatin1Char('\n') ? QStringLiteral("\r") : QString(c);
        QTest::sendKeyEvent(QTest::Press, window, k, sent, {});
        QTest::sendKeyEvent(QTest::Release, window, k, sent, {});
    }
    QApplication::processEvents();
}

QList<QWidget*> controls(const QWidget* root) {
    QList<QWidget*> out;
    if (root && root->isVisible()) collectControls(root, out);
    return out;
}

QStringList unreachableControls(const QWidget* root) {
    QStringList out;
    for (QWidget* c : controls(root)) {
        QString why;
        if (!reachable(c, &why)) out << QStringLiteral("%1: %2").arg(describe(c), why);
    }
    return out;
}

} // namespace QuorvelTest::UserInput
