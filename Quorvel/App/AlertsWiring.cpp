/*
 * Connects the alert centre and the limit watch to the notch, the stores and the closed ears,
 * mostly through callbacks. installAlerts creates both and registers them with the stores;
 * startAlerts later fetches them from there and starts them, so it has to run second. The
 * callbacks hold references to the stores and the notch, which must therefore outlive the centre
 * and the feeds that call them.
 */
#include "Quorvel/App/AlertsWiring.h"
#include "Quorvel/App/AppStores.h"

#include "Quorvel/Features/Alerts/AgentAlerts.h"
#include "Quorvel/Features/Alerts/AlertCardView.h"
#include "Quorvel/Features/Alerts/LimitWatch.h"
#include "Quorvel/Features/Alerts/TerminalFocus.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/EventSound.h"
#include "Quorvel/Platform/Executables.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/ToolApi/ClosedEarFeeds.h"
#include "Quorvel/Tools/AIUsage/AIUsageColors.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/Tools/AIUsage/AIUsageTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Quorvel {

namespace {

// The tool is set first, so a closed notch opens on it; an open one just switches.
void openTool(NotchController& notch, QuorvelKit::ToolID tool) {
    notch.state().setTool(tool);
    if (!notch.state().open()) notch.setOpen(true);
}

// The provider the AI Usage tool shows next.
void storeProvider(UserDefaults& defaults, QuorvelKit::AIProvider provider) {
    defaults.set(QString::fromLatin1(AIUsageTool::kProviderKey),
                 QString::fromUtf8(QuorvelKit::rawValue(provider).data()));
}

// The provider is stored before the tool opens, so that the tool can find it; without one, the
// earlier choice stands. If AI Usage is retired, home opens instead.
void openAIUsage(NotchController& notch, UserDefaults& defaults,
                 std::optional<QuorvelKit::AIProvider> provider) {
    if (provider) storeProvider(defaults, *provider);
    openTool(notch, QuorvelKit::isRetired(QuorvelKit::ToolID::aiUsage) ? QuorvelKit::ToolID::home
                                                                       : QuorvelKit::ToolID::aiUsage);
}

// The hooks start the small launcher, never the application binary.
QString executablePath() {
    const std::string path = launcherFor(runningBinary());
    return path.empty() ? QStringLiteral("/usr/bin/quorvel") : QString::fromStdString(path);
}

} // namespace

std::optional<ClosedEarFeeds::Limit> limitEar(const LimitWatch& watch) {
    // No glance gives no limit at all, rather than one at zero percent.
    const auto& glance = watch.glance();
    if (!glance) return std::nullopt;
    ClosedEarFeeds::Limit limit;
    // Only a bare pointer is passed on, and fromUtf8 reads to the terminating zero, so rawValue
    // has to supply zero-terminated text.
    limit.brand = QString::fromUtf8(QuorvelKit::rawValue(glance->provider).data());
    limit.colour = levelTint(glance->level, providerAccent(glance->provider));
    limit.percent = glance->percent;
    limit.label = ClosedEarFeeds::limitLabel(QuorvelKit::rawValue(glance->provider),
                                             QuorvelKit::AILimitWindow::rawValue(glance->window));
    return limit;
}

void installAlerts(AppStores& stores, NotchController& notch) {
    // setAlerts below fills this in, which is how a second call is recognised.
    if (stores.alerts()) return;
    AgentAlerts::Actions actions;
    // The state is asked for at each call, so the centre sees the panel as it is then, not as it
    // was during installation.
    actions.panelOpen = [&notch] { return notch.state().open(); };
    actions.flash = [&stores](const QString& text) { stores.live.showFlash(text); };
    actions.play = [&stores](const std::string& id) { stores.sound().play(id); };
    actions.openTool = [&notch](QuorvelKit::ToolID tool) { openTool(notch, tool); };
    actions.focusAgent = [](const QuorvelKit::AgentEvent& event) { TerminalFocus::focusAgent(event); };
    actions.openAIUsage = [&notch, &stores](std::optional<QuorvelKit::AIProvider> provider) {
        openAIUsage(notch, stores.defaults, provider);
    };
    actions.agentAppRunning = [](const QuorvelKit::AgentEvent& event) {
        return TerminalFocus::agentAppRunning(event);
    };
    actions.hooks = [] {
        // Built anew on each call, so the launcher's path is looked up again each time.
        return QuorvelKit::AgentHooks(QDir::homePath().toStdString(), executablePath().toStdString());
    };
    actions.makeCard = [&notch](AgentAlerts& alerts, const Quorvel::NotchAlert& alert,
                                QWidget* parent) -> QWidget* {
        return makeAlertCard(alerts, alert, notch.state().closed().height, parent);
    };
    auto* alerts = new AgentAlerts(stores.defaults, std::move(actions), qApp);
    notch.setAlertSource(alerts);

    // The watch takes a reference to the centre, so the centre has to be created first. Both are
    // children of the application object, which must already exist and deletes them.
    auto* watch = new LimitWatch(stores.aiUsage(), stores.settings, *alerts, qApp);
    stores.setAlerts(*alerts, *watch);
    ClosedEarFeeds& feeds = stores.ears();
    // The pointer is captured by value because the local variable ends with this function, while
    // the callback lives on in the feeds.
    feeds.limitGlance = [watch] { return limitEar(*watch); };
    feeds.chooseLimitProvider = [watch, &stores] {
        // The glance may be gone by the time this is called; the stored provider then stays as it
        // was.
        if (const auto& glance = watch->glance()) storeProvider(stores.defaults, glance->provider);
    };
    QObject::connect(watch, &LimitWatch::glanceChanged, &feeds, &ClosedEarFeeds::limitChanged);
}

// Before installAlerts has run there is neither a centre nor a watch, and the call does nothing.
void startAlerts(AppStores& stores) {
    if (AgentAlerts* alerts = stores.alerts()) alerts->start();
    if (LimitWatch* watch = stores.limitWatch()) watch->start();
}

} // namespace Quorvel
