/*
 * Owns one root view, replaces it on each theme change and keeps it as large as itself.
 */
#include "Quorvel/Shell/ThemedRoot.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/NotchRootView.h"

namespace Quorvel {

ThemedRoot::ThemedRoot(NotchController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&controller.settings(), &AppSettings::themeChanged, this, &ThemedRoot::rebuild);
    rebuild();
}

NotchRootView* ThemedRoot::rootView() const {
    return root_;
}

void ThemedRoot::rebuild() {
    delete root_;
    root_ = new NotchRootView(controller_, this);
    root_->setGeometry(rect());
    connect(root_, &NotchRootView::visibleRegionChanged, this, &ThemedRoot::visibleRegionChanged);
    root_->show();
    // The view was connected only after its construction, so its present region is announced by
    // hand. Without this, listeners would hold the deleted view's region until the new one next
    // changed.
    Q_EMIT visibleRegionChanged(root_->visibleRegion());
}

void ThemedRoot::resizeEvent(QResizeEvent*) {
    if (root_) root_->setGeometry(rect());
}

} // namespace Quorvel
