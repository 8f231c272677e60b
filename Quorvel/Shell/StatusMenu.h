#pragma once
#ifndef Q_MOC_RUN // moc cannot parse the standard headers Calendar.h pulls in
#include "QuorvelKit/Base/Calendar.h"
#endif
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace Quorvel {

class AppUpdater;

// The one permanent handle of the application: a tray item whose menu opens
// the notch, keeps the computer awake, opens the settings, checks for
// updates and quits. Titles and enabled states are worked out each time the
// menu opens and never while it stays closed.
class StatusMenu : public QObject {
    Q_OBJECT
public:
    struct Item {
        QString title;
        bool enabled = true;
        bool operator==(const Item&) const = default;
    };

    // The Keep Awake service, once it exists. Without it the Keep Awake items
    // are shown dimmed.
    struct KeepAwake {
        std::function<bool()> active;
        std::function<std::optional<QuorvelKit::Date>()> endsAt;
        std::function<void(int option)> start; // a position in the option list
        std::function<void()> stop;            // stops and announces it
    };

    struct Actions {
        std::function<void()> openNotch;    // "Open Quorvel"
        std::function<void()> menuShown;    // the menu is about to open
        std::function<void()> openSettings; // "Settings…"
        std::function<void()> quit;         // "Quit Quorvel"
        // The tray item's primary click, on hosts that report it.
        std::function<void()> clicked;
    };

    // `updater` answers the update item's title and enabled state each time
    // the menu opens; it outlives the menu.
    StatusMenu(Actions actions, AppUpdater& updater, QObject* parent = nullptr);
    ~StatusMenu() override;

    void setKeepAwake(KeepAwake keepAwake);
    // Shows the item in the desktop's tray (where there is one).
    void show();

    QMenu* menu() const { return menu_; }
    QSystemTrayIcon* trayIcon() const { return tray_; }
    QAction* action(const QString& objectName) const;

    // Recomputes titles and enabled states; runs whenever the menu opens.
    void validate();

    // The Keep Awake options, in the order of their tags.
    static const QStringList& keepAwakeOptionTitles();
    // "Turn Off", or "Turn Off (1h 20m left)" / "Turn Off (Off)" while an end
    // time is set; enabled exactly while Keep Awake is active.
    static Item turnOffItem(bool active, std::optional<QuorvelKit::Date> endsAt, QuorvelKit::Date now);
    // "Update Available…" while an update waits, else "Check for Updates…";
    // enabled exactly when a check can start.
    static Item updateItem(bool updateWaiting, bool canCheck);

private:
    Actions actions_;
    AppUpdater& updater_;
    KeepAwake keepAwake_;
    QMenu* menu_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
};

} // namespace Quorvel
