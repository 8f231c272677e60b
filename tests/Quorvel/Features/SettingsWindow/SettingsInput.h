#pragma once
// A settings page as a user meets it: on screen in a window of its own,
// its controls pressed through that window. A control below the fold is
// scrolled into view first, as a user scrolls to it before pressing it.
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

namespace Quorvel::Testing {

// About the page's share of the settings window.
inline constexpr QSize kSettingsPageSize{640, 600};

// Shows `view` in a window of its own and waits until it is on screen.
inline void showOnScreen(QWidget& view, QSize size = kSettingsPageSize) {
    view.resize(size);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
}

// Scrolls `control` into view in the nearest scroll view around it.
inline void scrollTo(QWidget* control) {
    QApplication::processEvents();
    QuorvelTest::UserInput::settleLayouts();
    for (QWidget* w = control->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->ensureWidgetVisible(control, 8, 8);
            return;
        }
}

// A user's click on `control` (at its centre, or at `local`). Fails the
// test when the click would reach something else.
inline void press(QWidget* control, std::optional<QPoint> local = std::nullopt) {
    ASSERT_NE(control, nullptr);
    scrollTo(control);
    QuorvelTest::UserInput::click(control, local.value_or(control->rect().center()));
}

} // namespace Quorvel::Testing
