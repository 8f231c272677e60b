#pragma once
// The assistant's drawings in the notch: the listening and thinking strip
// and the answer card, each painted from what it is handed (phase, texts,
// level, the answer and the voice center's flags). They keep no state of
// their own beyond what the caller sets.
#include "Quorvel/Features/Voice/VoiceAnswer.h"
#include "Quorvel/Features/Voice/VoiceLayout.h"

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace Quorvel {

class VoiceTimeline;

// The orb, drawn centred in `rect` (its diameter is the rect's width).
void paintVoiceOrb(QPainter& p, const QRectF& rect, VoiceLayout::OrbState state, float level, double t);

class VoiceStripView : public QWidget {
public:
    VoiceStripView(QSizeF closed, QWidget* parent = nullptr);
    void setPhase(VoicePhase phase);
    void setTranscript(const QString& transcript);
    void setLevel(float level);
    // The clock the orb and the dots are keyed to (reference seconds).
    void setTime(double t);
    // Whether the orb and dots are being moved on by the animation driver.
    bool isTicking() const;
    ~VoiceStripView() override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void updateTicking();

    std::unique_ptr<VoiceTimeline> timeline_;
    QSizeF closed_;
    VoicePhase phase_ = VoicePhase::listening;
    QString transcript_;
    float level_ = 0;
    double t_ = 0;
};

class VoiceAnswerCardView : public QWidget {
public:
    VoiceAnswerCardView(const VoiceAnswer& answer, QSizeF closed, QWidget* parent = nullptr);
    ~VoiceAnswerCardView() override;
    bool isTicking() const;
    void setFlags(bool speaking, bool undone, bool confirming);
    void setHover(bool hover);
    void setOffline(bool offline);
    // Where each shown button sits, in the card's coordinates.
    std::vector<QRectF> chipRects() const;
    // Where the dismiss button sits while the pointer is on the card.
    QRectF dismissRect() const;

    // What the pointer does: hover changes, a tap outside the buttons, a
    // button, the dismiss button.
    std::function<void(bool)> onHover;
    std::function<void()> onTap;
    std::function<void(const VoiceChip&)> onChip;
    std::function<void()> onDismiss;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void updateTicking();
    double bodyTop() const;
    double buttonsTop() const;

    std::unique_ptr<VoiceTimeline> timeline_;
    double t_ = 0;
    VoiceAnswer answer_;
    QSizeF closed_;
    bool speaking_ = false;
    bool undone_ = false;
    bool confirming_ = false;
    bool hover_ = false;
    bool offline_ = false;
};

} // namespace Quorvel

namespace Quorvel {
class VoiceCenter;

// What the assistant draws in the notch: nothing while idle, the strip while
// listening or thinking, the card of the answer on screen. A new answer gets
// a new card. It follows the center's published state.
class VoiceNotchView : public QWidget {
public:
    VoiceNotchView(VoiceCenter& voice, QSizeF closed, QWidget* parent = nullptr);
    VoiceStripView* strip() const { return strip_; }
    VoiceAnswerCardView* card() const { return card_; }

private:
    void rebuild();

    VoiceCenter& voice_;
    QSizeF closed_;
    VoiceStripView* strip_ = nullptr;
    VoiceAnswerCardView* card_ = nullptr;
    QUuid cardAnswer_;
};
} // namespace Quorvel
