#pragma once
// Keeps revenue fresh while the application runs (a refresh at launch and
// every 300 seconds) and words the closed notch's revenue figure: today,
// the month so far, the share of the monthly goal or the MRR, as chosen in
// the Revenue settings ("sales.closedShows", "sales.goal").
#include "Quorvel/Foundation/Clock.h"

#include <QString>

#include <optional>

namespace Quorvel {

class SalesModel;
class UserDefaults;

class SalesTicker {
public:
    static constexpr double kInterval = 300;

    SalesTicker(SalesModel& model, UserDefaults& defaults);
    ~SalesTicker();

    // Refreshes once if connected, then keeps one 300-second repeating
    // timer (starting again replaces it).
    void startTicker();
    // Reloads the connected providers and, when there is one, starts a
    // refresh without waiting; with none the model stays as it is.
    void refreshIfConnected();
    bool running() const { return timer_ && timer_->isPending(); }

    // The figure for the closed notch; none when nothing is connected or
    // nothing was fetched yet.
    static std::optional<QString> closedFigureText(const SalesModel& model, UserDefaults& defaults);

private:
    SalesModel& model_;
    UserDefaults& defaults_;
    WorkHandle timer_;
};

} // namespace Quorvel
