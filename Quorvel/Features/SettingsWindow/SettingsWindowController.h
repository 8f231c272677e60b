#pragma once
#include "Quorvel/Shell/SettingsRoute.h"

#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

namespace Quorvel {

// The one settings window. Until its pages exist it is a small window that
// names the page it was opened at.
class SettingsWindowController {
public:
    static SettingsWindowController& shared();

    // Creates the window on first use, switches it to `tab` and brings it to
    // the front with the keyboard focus.
    void show(SettingsTab tab);

    SettingsTab currentTab() const { return current_; }
    QWidget* window() const { return window_; }

private:
    SettingsTab current_ = SettingsTab::general;
    QPointer<QWidget> window_;
    QPointer<QLabel> pageTitle_;
};

} // namespace Quorvel
