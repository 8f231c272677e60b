#pragma once
// A tool's view in a window whose keyboard chain is kept as the panel keeps
// its own: a home button first (the panel's dock), then the view's
// controls, and round again. Tests of one view see Tab, Shift+Tab and a
// control that goes away as they are in the panel, without the panel.
#include "Quorvel/Design/Widgets/KeyboardChain.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace QuorvelTest {

class ChainedWindow : public QWidget {
public:
    // `view` becomes this window's content under the home button; the
    // window is shown, `size` large, and takes the keyboard.
    explicit ChainedWindow(QWidget* view, QSize size = {660, 280}) : chain_(this), view_(view) {
        home_ = new QPushButton(QStringLiteral("Home"), this);
        home_->setAccessibleName(QStringLiteral("Home"));
        home_->setFocusPolicy(Qt::TabFocus);
        home_->setGeometry(0, 0, 60, 20);
        area_ = new QWidget(this);
        area_->setGeometry(0, 24, size.width(), size.height());
        view->setParent(area_);
        view->setGeometry(area_->rect());
        chain_.addSection(home_, [this] { return QList<QWidget*>{home_}; });
        chain_.addSection(area_, [this] { return Quorvel::Keyboard::controlsOf(view_); });
        resize(size.width(), size.height() + 24);
        view->show();
        show();
        activateWindow();
        if (!QTest::qWaitForWindowActive(this)) ADD_FAILURE() << "the window never took the keyboard";
    }
    // Gives the view back to its owner before the window goes.
    ~ChainedWindow() override {
        if (view_) view_->setParent(nullptr);
    }
    QPushButton* home() const { return home_; }
    Quorvel::KeyboardChain& chain() { return chain_; }

protected:
    bool focusNextPrevChild(bool next) override { return chain_.focusNextPrev(next); }

private:
    Quorvel::KeyboardChain chain_;
    QPointer<QWidget> view_;
    QPushButton* home_ = nullptr;
    QWidget* area_ = nullptr;
};

} // namespace QuorvelTest
