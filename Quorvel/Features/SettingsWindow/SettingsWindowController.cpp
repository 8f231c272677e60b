#include "Quorvel/Features/SettingsWindow/SettingsWindowController.h"

#include "Quorvel/Features/SettingsWindow/SettingsPalette.h"
#include "Quorvel/Features/SettingsWindow/SettingsRouter.h"
#include "Quorvel/Features/SettingsWindow/SettingsSidebar.h"
#include "Quorvel/Features/SettingsWindow/SettingsView.h"
#include "Quorvel/Settings/AppSettings.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

namespace Quorvel {

namespace {
// The window around the view: Tab with nothing focused (the search left by
// Escape) goes into the view's chain too.
class SettingsWindowFrame : public QWidget {
public:
    SettingsWindowFrame() : QWidget(nullptr, Qt::Window) {}
    QPointer<SettingsView> view;

protected:
    bool focusNextPrevChild(bool next) override {
        if (view && view->keyboardChain().focusNextPrev(next)) return true;
        return QWidget::focusNextPrevChild(next);
    }
};
} // namespace

SettingsView* SettingsWindowController::view() const {
    return view_;
}

SettingsTab SettingsWindowController::currentTab() const {
    return router_.tab();
}

void SettingsWindowController::show(SettingsTab tab, const QString& section) {
    if (!services_.settings) {
        qWarning("quorvel: the settings window has no settings to show");
        return;
    }
    SettingsRouter& router = router_;
    router.setSearch(QString());
    router.setTab(tab);
    if (!window_) {
        // An ordinary window with a taskbar entry; closing only hides it.
        auto* window = new SettingsWindowFrame;
        window->setObjectName(QStringLiteral("SettingsWindow"));
        window->setWindowTitle(QStringLiteral("Quorvel Settings"));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setMinimumSize(760, 540);
        const auto applyPalette = [window](bool dark) {
            window->setPalette(SettingsPalette::widgetPalette(dark));
        };
        applyPalette(SettingsAppearance::shared().dark());
        QObject::connect(&SettingsAppearance::shared(), &SettingsAppearance::changed, window, applyPalette);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new SettingsView(router, services_, window);
        window->view = view;
        layout->addWidget(view);
        for (int digit = 1; digit <= 9; ++digit) {
            auto* s = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + digit)), window);
            QObject::connect(s, &QShortcut::activated, view,
                             [view, digit] { view->sidebar()->selectByDigit(digit); });
        }
        auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), window);
        QObject::connect(find, &QShortcut::activated, view, [view] { view->sidebar()->focusSearch(); });
        window->resize(860, 640);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            window->move(avail.center() - QPoint(430, 320));
        }
        window_ = window;
        view_ = view;
    }
    // A window that comes up starts with the keyboard on its page's row:
    // left to itself, the window would give it to its first field, the
    // search, and the next key typed would search. A window already up
    // keeps the keyboard where the user put it.
    if (!window_->isVisible() && view_) view_->focusShownPage();
    window_->show();
    if (window_->isMinimized()) window_->showNormal();
    window_->raise();
    // Asks the window manager for activation (_NET_ACTIVE_WINDOW), not only
    // a raise.
    window_->activateWindow();
    if (view_ && !section.isEmpty()) view_->revealSection(section);
}

void SettingsWindowController::destroyWindow() {
    delete window_.data();
    router_.reset();
}

} // namespace Quorvel
