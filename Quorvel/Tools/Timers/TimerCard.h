#pragma once
// Home's timer card: counts down to the nearest running timer's end, as the
// live status publishes it, and ticks once a second only while it shows a
// countdown on screen.
#include "Quorvel/Foundation/Clock.h"

#include <QWidget>

namespace Quorvel {

class BigNumber;
class LiveStatus;

class TimerCard : public QWidget {
public:
    TimerCard(LiveStatus& live, QWidget* parent = nullptr);
    ~TimerCard() override;
    QString figure() const { return figure_; }
    QString caption() const { return caption_; }
    bool isTicking() const { return tick_ && tick_->isPending(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void refresh();
    LiveStatus& live_;
    QString figure_, caption_;
    bool counting_ = false;
    WorkHandle tick_;
};

} // namespace Quorvel
