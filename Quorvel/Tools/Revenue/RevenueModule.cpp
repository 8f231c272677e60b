#include "Quorvel/Tools/Revenue/RevenueModule.h"

#include "Quorvel/Foundation/UrlIntake.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/ToolApi/ClosedEarFeeds.h"
#include "Quorvel/Tools/Revenue/GoogleSignIn.h"
#include "Quorvel/Tools/Revenue/RevenueCard.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Revenue/SalesTicker.h"
#include "Quorvel/Tools/Revenue/SalesTool.h"
#include "Quorvel/Tools/Revenue/VisitorsModel.h"

namespace Quorvel {

ToolModule revenueModule(SalesModel& model, SalesTicker& ticker, std::function<VisitorsModel&()> visitors,
                         GoogleSignIn& signIn, UserDefaults& defaults, UrlIntake& urls,
                         std::function<void()> openSettings) {
    ToolModule module;
    module.id = QuorvelKit::ToolID::sales;
    module.makeView = [&model, visitors, &defaults, openSettings](QWidget* parent) -> QWidget* {
        auto* tool = new SalesTool(model, visitors(), defaults, parent);
        tool->setSettingsOpener(openSettings);
        return tool;
    };
    ToolModule::HomeCard card;
    card.widget = QuorvelKit::HomeWidget::revenue;
    card.make = [&model](QWidget* parent) -> QWidget* { return new RevenueCard(model, parent); };
    // Home coming on screen looks in the keyring once, so a key stored from a
    // terminal is found without a timer; the ticker follows what it finds.
    card.appear = [&model, &ticker] {
        model.reloadConnected();
        ticker.refreshIfStale();
    };
    card.disappear = [] {};
    card.trailing = [] { return std::optional<QString>(QStringLiteral("today")); };
    module.homeCard = std::move(card);
    module.launch = [&ticker, &signIn, &urls] {
        // The browser hands the sign-in redirect to `quorvel <url>`, which
        // passes it on to this process.
        QObject::connect(&urls, &UrlIntake::received, &signIn,
                         [&signIn](const QUrl& url) { (void)signIn.handle(url); });
        ticker.startTicker();
    };
    module.feedEars = [&model, &defaults](ClosedEarFeeds& feeds) {
        feeds.revenueFigure = [&model, &defaults] { return SalesTicker::closedFigureText(model, defaults); };
        QObject::connect(&model, &SalesModel::changed, &feeds, &ClosedEarFeeds::revenueChanged,
                         Qt::UniqueConnection);
        // What the figure shows, and the goal it is a share of, are read
        // from the settings: a new choice shows at once, not at the next
        // refresh.
        QObject::connect(&defaults, &UserDefaults::changed, &feeds, [&feeds](const QString& key) {
            if (SalesTicker::shapesClosedFigure(key)) Q_EMIT feeds.revenueChanged();
        });
    };
    return module;
}

} // namespace Quorvel
