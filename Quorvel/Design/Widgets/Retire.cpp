#include "Quorvel/Design/Widgets/Retire.h"

#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace Quorvel {

namespace {

// Closes the menu when its owner hides: a hidden ancestor sends its visible
// descendants their hide events, so closing the panel reaches it too.
class CloseWithOwner : public QObject {
public:
    CloseWithOwner(QMenu* menu, QWidget* owner) : QObject(menu), menu_(menu) {
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide && menu_ && menu_->isVisible()) menu_->close();
        return false;
    }

private:
    QPointer<QMenu> menu_;
};

int& nestedLoops() {
    static int depth = 0;
    return depth;
}

// Views retired while a nested loop ran.
std::vector<QPointer<QWidget>>& waiting() {
    static std::vector<QPointer<QWidget>> views;
    return views;
}

} // namespace

void retire(QWidget* view) {
    if (!view) return;
    view->hide();
    if (NestedLoop::running())
        waiting().emplace_back(view);
    else
        view->deleteLater();
}

NestedLoop::NestedLoop() {
    ++nestedLoops();
}

NestedLoop::~NestedLoop() {
    if (--nestedLoops() > 0) return;
    std::vector<QPointer<QWidget>> views;
    views.swap(waiting());
    for (const QPointer<QWidget>& view : views)
        if (view) view->deleteLater();
}

bool NestedLoop::running() {
    return nestedLoops() > 0;
}

void popUpMenu(QMenu* menu, QWidget* owner, QPoint globalPos) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (owner) {
        new CloseWithOwner(menu, owner);
        // A menu that is not the owner's child still goes with it.
        if (menu->parent() != owner) QObject::connect(owner, &QObject::destroyed, menu, &QMenu::close);
    }
    menu->popup(globalPos);
}

} // namespace Quorvel
