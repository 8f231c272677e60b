#pragma once
// The Revenue tool in the open notch. The left column is the main card of
// the chosen range: today or the last seven days against the span before
// with a bar chart of the week, the month against last month and the goal
// with its pace and the month chart, or the subscriptions. The right column
// holds the sample notice or the visitors card, the products and the recent
// sales, or the plans and the latest subscription changes.
//
// It owns no data: everything comes from the revenue and visitors stores,
// the stored range and goal, and the time of drawing. With no payment
// provider connected it runs on made-up sales and says so everywhere. While
// it is on screen and a provider is connected it keeps both stores fresh.
#include "Quorvel/Foundation/Clock.h"
#include "QuorvelKit/Revenue/RevenueProvider.h"
#include "QuorvelKit/Revenue/SalesEntry.h"
#include "QuorvelKit/Revenue/SalesToolFigures.h"
#include "QuorvelKit/Revenue/Subscriptions.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Quorvel {

class CardBackground;
class ChipPicker;
class RingGauge;
class SalesBarChart;
class SalesModel;
class SalesMonthChart;
class SalesProviderStatus;
class SalesRefreshButton;
class SalesSampleBadge;
class UserDefaults;
class VisitorsModel;

class SalesTool : public QWidget {
public:
    static constexpr const char* kRangeKey = "sales.range";
    static constexpr const char* kGoalKey = "sales.goal";
    static constexpr double kSideWidth = 232;
    static constexpr double kSpacing = 10;
    // A sales refresh on opening is skipped when the last is this recent.
    static constexpr double kFreshSeconds = 60;
    static constexpr double kLoadInterval = 300;

    SalesTool(SalesModel& model, VisitorsModel& visitors, UserDefaults& defaults, QWidget* parent = nullptr);
    ~SalesTool() override;

    // What the view shows, derived from the stores at every rebuild.
    bool sample() const;
    const std::vector<QuorvelKit::SalesEntry>& entries() const;
    std::optional<QuorvelKit::SubscriptionSummary> subscriptionSummary() const;
    std::vector<QuorvelKit::SalesRange> ranges() const;
    std::optional<QuorvelKit::SalesRange> picked() const;
    QuorvelKit::SalesRange range() const;
    double goal() const;
    std::string mainCurrency() const;
    int listRows() const { return listRows_; }

    // The made-up sales of sample mode, built once per process.
    static const std::vector<QuorvelKit::SalesEntry>& sampleEntries();
    // Builds them again at the next use (tests on virtual time).
    static void forgetSampleEntries();

    // The refresh button's action: sales, then visitors (forced).
    void refreshNow();
    // Closes the notch and shows the Revenue settings page through the
    // opener handed in; nothing without one.
    void openRevenueSettings();
    void setSettingsOpener(std::function<void()> opener) { openSettings_ = std::move(opener); }
    bool loadRunning() const { return bool(loadWait_) || loadActive_; }

    enum class Card { period, month, subscriptions };
    Card card() const { return card_; }

    ChipPicker* rangePicker() const { return picker_; }
    SalesSampleBadge* sampleBadge() const { return badge_; }
    SalesProviderStatus* providerStatus() const { return status_; }
    SalesRefreshButton* refreshButton() const { return refresh_; }
    CardBackground* mainCard() const { return card_widget_; }
    SalesBarChart* barChart() const { return barChart_; }
    SalesMonthChart* monthChart() const { return monthChart_; }
    RingGauge* goalRing() const { return ring_; }
    QWidget* sideColumn() const { return side_; }
    QWidget* sideContent() const { return sideContent_; }
    // Every text on screen in the main card or the side column, in order.
    QStringList mainTexts() const;
    QStringList sideTexts() const;

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    friend struct SalesToolBuild;
    void rebuild();
    void rebuildHeader();
    void rebuildMain();
    void rebuildSide();
    void startLoad();
    void stopLoad();
    void loadStep(int generation);
    int computeListRows() const;
    // A figure rebuilt at `place` ("period.big", "side.conversion") goes on
    // from the one it replaces while the tool is on screen: a new figure
    // counts up from the old one and a roll in flight runs on. Off screen,
    // or where the last build showed nothing, it just shows its text.
    void carryFigure(const QString& place, QWidget* figure) const;
    // Forgets the figures under `prefix` that the last build did not show:
    // a card that comes back starts without a roll.
    void forgetUnseenFigures(const QString& prefix);

    QPointer<SalesModel> model_;
    QPointer<VisitorsModel> visitors_;
    UserDefaults& defaults_;
    std::function<void()> openSettings_;

    Card card_ = Card::month;
    int listRows_ = 1;
    std::vector<QuorvelKit::SalesProvider> seenConnected_;
    bool onScreen_ = false;
    int loadGeneration_ = 0;
    bool loadActive_ = false;
    WorkHandle loadWait_;

    QWidget* left_ = nullptr;
    QWidget* side_ = nullptr;
    QWidget* sideContent_ = nullptr;
    CardBackground* card_widget_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* header_ = nullptr;
    ChipPicker* picker_ = nullptr;
    QString pickerKey_;
    SalesSampleBadge* badge_ = nullptr;
    SalesProviderStatus* status_ = nullptr;
    SalesRefreshButton* refresh_ = nullptr;
    SalesBarChart* barChart_ = nullptr;
    QString barIdentity_;
    SalesMonthChart* monthChart_ = nullptr;
    QString monthIdentity_;
    RingGauge* ring_ = nullptr;
    mutable std::map<QString, QPointer<QWidget>> figures_;
    mutable std::set<QString> figuresSeen_;
};

} // namespace Quorvel
