#pragma once
// The Now Playing player's last two rows: the playback bar, which shows the
// moving position with elapsed and remaining time and seeks once when a
// click or drag ends, and the round transport buttons.
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Media/TrackInfo.h"

#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Foundation/Clock.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

namespace Quorvel {

class NowPlayingScrubber : public QWidget {
public:
    NowPlayingScrubber(QuorvelKit::TrackInfo track, QuorvelKit::Date readAt, QColor accent,
                       std::function<void(double)> seek, QWidget* parent = nullptr);

    // A new reading of the player (position, playing flag, length).
    void setTrack(const QuorvelKit::TrackInfo& track, QuorvelKit::Date readAt);

    std::optional<double> dragValue() const { return dragValue_; }
    bool isActive() const { return hover_ || dragValue_.has_value(); }
    // The played fraction shown now.
    double shownFraction() const;
    QString leftText() const;
    QString rightText() const;
    // "1:05 of 3:30", from the stored position.
    QString accessibleValue() const;
    double barHeight() const { return height_.value(); }
    double knobOpacity() const { return knob_.value(); }
    QRectF barArea() const { return QRectF(0, 0, width(), 14); }
    bool isTicking() const { return tick_ != nullptr; }

    QSize sizeHint() const override { return QSize(300, 14 + 5 + 14); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    // Tab reaches the bar; Left and Right seek 5 s back and on, Home to the
    // start, End to the last 5 s.
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    static constexpr double kKeyStep = 5;
    void dragTo(double x);
    void activeChanged();
    void describe();
    double livePosition() const;

    QuorvelKit::TrackInfo track_;
    QuorvelKit::Date readAt_;
    QColor accent_;
    std::function<void(double)> seek_;
    std::optional<double> dragValue_;
    bool hover_ = false;
    SpringValue height_{4};
    SpringValue knob_{0};
    WorkHandle tick_;
};

class TransportButton : public Component {
public:
    TransportButton(Symbol symbol, double size, std::optional<QColor> primary, QString help,
                    std::function<void()> action, QWidget* parent = nullptr);
    void setSymbol(Symbol symbol, QString help);
    Symbol symbol() const { return symbol_; }
    int taps() const { return taps_; }
    // The square the label sits in: 2.6 × size with a fill, else 2.3 × size.
    double side() const { return size_ * (primary_ ? 2.6 : 2.3); }

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;
    double hoverScale() const override { return 1.05; }

private:
    Symbol symbol_;
    double size_;
    std::optional<QColor> primary_;
    int taps_ = 0;
    TimedValue bounce_{0};
};

} // namespace Quorvel
