#pragma once
// The settings window: built on first use, hidden (never destroyed) on
// close, and brought forward at a page by show(). The application makes one
// controller over its services; the router keeps the page and the search
// between shows.
#include "Quorvel/Features/SettingsWindow/SettingsRouter.h"
#include "Quorvel/Features/SettingsWindow/SettingsServices.h"
#include "Quorvel/Shell/SettingsRoute.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace Quorvel {

class SettingsView;

class SettingsWindowController {
public:
    // `services.settings` must be set: without it the window is not shown.
    explicit SettingsWindowController(SettingsServices services) : services_(std::move(services)) {}

    const SettingsRouter& router() const { return router_; }
    SettingsRouter& router() { return router_; }
    const SettingsServices& services() const { return services_; }

    // Clears the search, selects `tab` (Halvo shows General), builds the
    // window the first time, and raises and activates it. A `section` (the
    // title of one of the page's sections) is scrolled into view.
    void show(SettingsTab tab, const QString& section = {});

    SettingsTab currentTab() const;
    QWidget* window() const { return window_; }
    SettingsView* view() const;
    // Drops the window (tests only; the application keeps it for the run).
    void destroyWindow();

private:
    SettingsServices services_;
    SettingsRouter router_;
    QPointer<QWidget> window_;
    QPointer<SettingsView> view_;
};

} // namespace Quorvel
