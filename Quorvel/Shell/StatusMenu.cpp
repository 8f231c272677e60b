/*
 * Builds the tray menu once and from then on rewrites only the text and enabled state of its
 * items. The actions look up their callbacks when triggered, so Keep Awake functions set after
 * construction work without reconnecting anything. validate() reads the current state, passes it
 * through the static item functions and applies the results to the actions, which it finds by
 * object name. It runs at the end of construction, when Keep Awake is set and as the menu opens.
 * The tray icon is made by the first show() and borrows the menu.
 */
#include "Quorvel/Shell/StatusMenu.h"
#include "Quorvel/Shell/AppUpdater.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "QuorvelKit/Agents/AILimitText.h"
#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

namespace Quorvel {

namespace {
// These object names are also the keys action() searches by, so the constructor and validate()
// must agree on them.
const char* const openName = "openNotch";
const char* const keepAwakeMenuName = "keepAwakeMenu";
const char* const keepAwakeOffName = "keepAwakeOff";
const char* const settingsName = "openSettings";
const char* const updateName = "checkForUpdates";
const char* const quitName = "quit";
} // namespace

const QStringList& StatusMenu::keepAwakeOptionTitles() {
    static const QStringList titles{QStringLiteral("30 minutes"), QStringLiteral("1 hour"),
                                    QStringLiteral("2 hours"), QStringLiteral("Until turned off")};
    return titles;
}

// The end time changes the title alone, while `active` decides the enabled state. With `endsAt`
// equal to `now`, `left` is 0 and the title becomes "Turn Off (Off)", even if the item is still
// enabled.
StatusMenu::Item StatusMenu::turnOffItem(bool active, std::optional<QuorvelKit::Date> endsAt,
                                         QuorvelKit::Date now) {
    QString title = QStringLiteral("Turn Off");
    if (endsAt) {
        const double left = endsAt->secondsSince(now);
        const QString status = left > 0 ? QString::fromStdString(QuorvelKit::AILimitText::duration(left)) +
                                              QStringLiteral(" left")
                                        : QStringLiteral("Off");
        title += QStringLiteral(" (") + status + QStringLiteral(")");
    }
    return {title, active};
}

StatusMenu::Item StatusMenu::updateItem(bool updateWaiting, bool canCheck) {
    return {updateWaiting ? QStringLiteral("Update Available…") : QStringLiteral("Check for Updates…"),
            canCheck};
}

StatusMenu::StatusMenu(Actions actions, AppUpdater& updater, QObject* parent)
    : QObject(parent), actions_(std::move(actions)), updater_(updater) {
    // A QMenu is a widget and cannot have this plain QObject as its parent, so the destructor
    // deletes it.
    menu_ = new QMenu;
    menu_->setObjectName(QStringLiteral("StatusMenu"));

    auto* open = menu_->addAction(QStringLiteral("Open Quorvel"));
    open->setObjectName(openName);
    connect(open, &QAction::triggered, this, [this] {
        if (actions_.openNotch) actions_.openNotch();
    });

    auto* keepAwake = menu_->addMenu(QStringLiteral("Keep Awake"));
    keepAwake->setObjectName(keepAwakeMenuName);
    // The tag is the title's position in the list and is what start() receives: "1 hour" is tag 1,
    // named "keepAwake1". Reordering the titles therefore changes what each choice asks the
    // service for.
    for (int tag = 0; tag < keepAwakeOptionTitles().size(); ++tag) {
        auto* option = keepAwake->addAction(keepAwakeOptionTitles()[tag]);
        option->setObjectName(QStringLiteral("keepAwake%1").arg(tag));
        option->setData(tag);
        connect(option, &QAction::triggered, this, [this, tag] {
            if (keepAwake_.start) keepAwake_.start(tag);
        });
    }
    keepAwake->addSeparator();
    auto* off = keepAwake->addAction(QStringLiteral("Turn Off"));
    off->setObjectName(keepAwakeOffName);
    connect(off, &QAction::triggered, this, [this] {
        if (keepAwake_.stop) keepAwake_.stop();
    });

    menu_->addSeparator();
    auto* settings = menu_->addAction(QStringLiteral("Settings…"));
    settings->setObjectName(settingsName);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings, &QAction::triggered, this, [this] {
        if (actions_.openSettings) actions_.openSettings();
    });
    auto* update = menu_->addAction(QStringLiteral("Check for Updates…"));
    update->setObjectName(updateName);
    connect(update, &QAction::triggered, this, [this] { updater_.checkForUpdates(); });

    menu_->addSeparator();
    auto* quit = menu_->addAction(QStringLiteral("Quit Quorvel"));
    quit->setObjectName(quitName);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, [this] {
        if (actions_.quit) actions_.quit();
    });

    // menuShown goes first, so any state it changes is already in the titles and enabled states
    // that validate() works out for this opening.
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        if (actions_.menuShown) actions_.menuShown();
        validate();
    });
    validate();
}

StatusMenu::~StatusMenu() {
    // The tray icon goes first because it refers to the menu without owning it.
    delete tray_;
    delete menu_;
}

QAction* StatusMenu::action(const QString& objectName) const {
    // The search is recursive, so it also finds the options inside the Keep Awake submenu. An
    // unknown name gives null, and so does the submenu's own name, since that belongs to a QMenu
    // and not to a QAction.
    return menu_->findChild<QAction*>(objectName);
}

void StatusMenu::setKeepAwake(KeepAwake keepAwake) {
    keepAwake_ = std::move(keepAwake);
    validate();
}

void StatusMenu::show() {
    // Later calls reuse the icon, so its click handler is connected once and a click is reported
    // once.
    if (!tray_) {
        tray_ = new QSystemTrayIcon;
        tray_->setIcon(Icons::icon(Symbol("rectangle.topthird.inset.filled"), 64, Qt::white));
        tray_->setToolTip(QStringLiteral("Quorvel"));
        tray_->setContextMenu(menu_);
        // A double click also reports its first click as a Trigger: acting
        // on that one alone keeps a double click from opening and closing.
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger && actions_.clicked) actions_.clicked();
        });
    }
    tray_->show();
}

void StatusMenu::validate() {
    // All three functions must be set before the items are enabled; endsAt may be missing, which
    // just leaves the title without a status.
    const bool haveKeepAwake = keepAwake_.active && keepAwake_.start && keepAwake_.stop;
    for (int tag = 0; tag < keepAwakeOptionTitles().size(); ++tag)
        action(QStringLiteral("keepAwake%1").arg(tag))->setEnabled(haveKeepAwake);

    // The short circuit matters: calling an empty std::function throws.
    const bool active = haveKeepAwake && keepAwake_.active();
    const auto endsAt = haveKeepAwake && keepAwake_.endsAt ? keepAwake_.endsAt() : std::nullopt;
    const Item off = turnOffItem(active, endsAt, Clock::shared().now());
    auto* offAction = action(keepAwakeOffName);
    offAction->setText(off.title);
    offAction->setEnabled(off.enabled);

    const Item update = updateItem(updater_.updateWaiting(), updater_.canCheck());
    auto* updateAction = action(updateName);
    updateAction->setText(update.title);
    updateAction->setEnabled(update.enabled);
}

} // namespace Quorvel
