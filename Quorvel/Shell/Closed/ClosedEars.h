#pragma once
// The ears beside the camera while the panel is closed: a 78-point ear on
// each side, chosen by the closed-notch style. A click on an ear opens the
// panel on the tool the ear stands for.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Shell/ToolApi/ClosedEarFeeds.h"
#include "QuorvelKit/Notch/ClosedEarRules.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace Quorvel {

class AppSettings;
class LiveStatus;
class NotchController;

// The countdown of a running timer: "4:05", "60:00", then "1:00:01" once
// more than an hour is left. Whole seconds rounded up, never below zero.
QString countdownText(double secondsLeft);

// The agent's emoji, dropping into place with one bounce each time the ears
// appear.
class AgentBadge : public QWidget {
    Q_OBJECT
public:
    explicit AgentBadge(QString emoji, QWidget* parent = nullptr);
    QString emoji() const { return emoji_; }
    double hopProgress() const { return hop_.value(); }

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    QString emoji_;
    SpringValue hop_{0};
    bool hopped_ = false;
};

// The revenue figure, or "$—" until there is one.
class RevenueEar : public QWidget {
    Q_OBJECT
public:
    explicit RevenueEar(QWidget* parent = nullptr);
    void setFigure(std::optional<QString> figure);
    QString text() const;
    bool isPlaceholder() const { return !figure_; }
    QColor textColour() const;
    // How far a change of the text has come (1 at rest).
    double changeProgress() const { return change_.value(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void drawText(QPainter& p, const QString& text, bool figure, double opacity, double dy);
    std::optional<QString> figure_;
    std::optional<QString> previous_; // the text leaving while a change runs
    bool previousWasFigure_ = false;
    SpringValue change_{1, 0.002};
    NeonGlow glow_; // rebuilt only when the figure changes
};

// The nearest plan limit as a small ring and a percentage, or "—".
class LimitEar : public QWidget {
    Q_OBJECT
public:
    explicit LimitEar(QWidget* parent = nullptr);
    void setLimit(std::optional<ClosedEarFeeds::Limit> limit);
    const std::optional<ClosedEarFeeds::Limit>& limit() const { return limit_; }
    QString text() const;
    // The arc runs from twelve o'clock over min(percent, 100) % of the ring.
    double arcFraction() const;
    // The 17-point ring, with the provider's mark in its middle.
    QRectF ringRect() const;
    QWidget* mark() const { return mark_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    double textWidth() const;
    void placeMark();
    std::optional<ClosedEarFeeds::Limit> limit_;
    QWidget* mark_ = nullptr;
    NeonGlow glow_;
};

// The bars of the music ear, jumping to new heights four times a second
// while on screen.
class Equalizer : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInterval = 0.25;
    explicit Equalizer(QColor colour, QWidget* parent = nullptr);
    ~Equalizer() override;
    // Bar heights at a time (seconds since 1 January 2001).
    static std::array<double, 4> barHeights(double referenceSeconds);
    bool isTicking() const { return ticker_ && ticker_->isPending(); }

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    QColor colour_;
    WorkHandle ticker_;
};

// Live activity: the song's artwork or a note, or a timer glyph (left); the
// equaliser or the timer's countdown (right). A running timer takes both
// ears only while no music plays.
class LiveEar : public QWidget {
    Q_OBJECT
public:
    enum class Shows { timerGlyph, artwork, musicNote, countdown, equalizer };
    LiveEar(QuorvelKit::Ear side, LiveStatus& live, QWidget* parent = nullptr);
    ~LiveEar() override;
    Shows shows() const;
    QString countdown() const;

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    QuorvelKit::Ear side_;
    LiveStatus& live_;
    Equalizer* equalizer_ = nullptr;
    WorkHandle ticker_; // the countdown's seconds, while it shows
};

// Both ears and the gap over the camera between them.
class ClosedEars : public QWidget {
    Q_OBJECT
public:
    static constexpr double kEarWidth = QuorvelKit::ClosedEarRules::kEarWidth;

    // `closed` is the closed notch's size; the ears take 78 points either side.
    ClosedEars(QuorvelKit::ClosedStyle style, QString agentEmoji, QSizeF closed, LiveStatus& live,
               ClosedEarFeeds& feeds, QWidget* parent = nullptr);
    // The ears of the notch in the settings' closed style, with the agent's
    // emoji; a click opens the panel on the ear's tool.
    static ClosedEars* create(NotchController& controller, AppSettings& settings, LiveStatus& live,
                              QWidget* parent);
    // Shows `tool` (Home for a retired one) and opens the panel when closed.
    static void performTap(NotchController& controller, QuorvelKit::ClosedStyle style, QuorvelKit::Ear ear);

    QuorvelKit::ClosedStyle style() const { return style_; }
    QWidget* leftEar() const { return left_; }
    QWidget* rightEar() const { return right_; }
    QRectF earRect(QuorvelKit::Ear ear) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    // A click on an ear (not on the gap, which belongs to the notch).
    void earTapped(QuorvelKit::Ear ear);

protected:
    void mouseReleaseEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void build(const QString& agentEmoji);
    QuorvelKit::ClosedStyle style_;
    QSizeF closed_;
    LiveStatus& live_;
    ClosedEarFeeds& feeds_;
    QWidget* left_ = nullptr;
    QWidget* right_ = nullptr;
};

} // namespace Quorvel
