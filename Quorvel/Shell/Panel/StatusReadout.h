#pragma once
// The small readout in the panel header: the battery's charge with its
// glyph, or on a computer without a battery the time of day.
#include "Quorvel/Platform/BatteryInfo.h"
#include "Quorvel/Foundation/Clock.h"

#include <QString>
#include <QWidget>
#include <optional>

namespace Quorvel {

class StatusReadout : public QWidget {
    Q_OBJECT
public:
    explicit StatusReadout(QWidget* parent = nullptr);
    ~StatusReadout() override;

    const std::optional<BatteryInfo>& battery() const { return battery_; }
    // What it shows: "87%" or the time ("2:05 PM", "14:05").
    QString text() const;
    bool isTicking() const { return tick_ && tick_->isPending(); }

    // The time of day in the user's zone and locale.
    static QString timeText(QuorvelKit::Date date);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void scheduleNextMinute();
    void refreshTime();

    std::optional<BatteryInfo> battery_;
    QString time_;
    // The clock readout changes at each minute while it is on screen.
    WorkHandle tick_;
};

} // namespace Quorvel
