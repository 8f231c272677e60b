#include "Quorvel/Features/SettingsWindow/SettingsWindowController.h"
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace Quorvel {

SettingsWindowController& SettingsWindowController::shared() {
    static SettingsWindowController instance;
    return instance;
}

void SettingsWindowController::show(SettingsTab tab) {
    current_ = tab;
    if (!window_) {
        // Closing only hides it; it lives for the rest of the run.
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("SettingsWindow"));
        window->setWindowTitle(QStringLiteral("Quorvel Settings"));
        window->resize(720, 480);
        auto* layout = new QVBoxLayout(window);
        auto* label = new QLabel(window);
        label->setObjectName(QStringLiteral("SettingsPageTitle"));
        QFont font = label->font();
        font.setPointSizeF(20);
        font.setBold(true);
        label->setFont(font);
        layout->addWidget(label, 0, Qt::AlignLeft | Qt::AlignTop);
        layout->addStretch(1);
        window_ = window;
        pageTitle_ = label;
    }
    pageTitle_->setText(title(tab));
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace Quorvel
