#pragma once
// The one settings window: built on first use, hidden (never destroyed) on
// close, and brought forward at a page by show().
#include "Quorvel/Features/SettingsWindow/SettingsServices.h"
#include "Quorvel/Shell/SettingsRoute.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace Quorvel {

class SettingsView;

class SettingsWindowController {
public:
    static SettingsWindowController& shared();

    // Set once where the application is put together, before the first show.
    void setServices(SettingsServices services) { services_ = std::move(services); }
    const SettingsServices& services() const { return services_; }

    // Clears the search, selects `tab` (Halvo shows General), builds the
    // window the first time, and raises and activates it.
    void show(SettingsTab tab);

    SettingsTab currentTab() const;
    QWidget* window() const { return window_; }
    SettingsView* view() const;
    // Drops the window (tests only; the application keeps it for the run).
    void destroyWindow();

private:
    SettingsServices services_;
    QPointer<QWidget> window_;
    QPointer<SettingsView> view_;
};

} // namespace Quorvel
