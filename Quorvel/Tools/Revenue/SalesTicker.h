#pragma once
// Keeps revenue fresh while a payment provider is connected (a refresh at
// launch and every 300 seconds) and words the closed notch's revenue figure: today,
// the month so far, the share of the monthly goal or the MRR, as chosen in
// the Revenue settings ("sales.closedShows", "sales.goal").
#include "Quorvel/Foundation/Clock.h"

#include <QMetaObject>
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

    // Looks once in the keyring for connected providers; with one, refreshes
    // and keeps one 300-second repeating timer. From then on the timer
    // follows the model's connected list: it starts when the first provider
    // is connected and stops when the last one is removed, so with nothing
    // connected nothing ticks and no key is read.
    void startTicker();
    // Starts a refresh without waiting when a provider is connected; with
    // none it does nothing (the model's list is kept current by whoever
    // saves or removes a key).
    void refreshIfConnected();
    // As refreshIfConnected, unless the last refresh is under a minute old
    // or one is running: the rule of the Revenue tool on screen, for the
    // Home card, which may come and go many times a minute.
    void refreshIfStale();
    static constexpr double kFreshSeconds = 60;
    bool running() const { return timer_ && timer_->isPending(); }

    // The figure for the closed notch; none when nothing is connected or
    // nothing was fetched yet.
    static std::optional<QString> closedFigureText(const SalesModel& model, UserDefaults& defaults);
    // Whether a change of this setting changes the closed figure.
    static bool shapesClosedFigure(const QString& key);

private:
    // Starts or stops the timer to match the connected list.
    void follow();
    void stopTimer();

    SalesModel& model_;
    UserDefaults& defaults_;
    WorkHandle timer_;
    bool started_ = false;
    QMetaObject::Connection watch_;
};

} // namespace Quorvel
