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

#include <optional>
#include <vector>

class QPainter;

namespace Quorvel {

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

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QSizeF closed_;
    VoicePhase phase_ = VoicePhase::listening;
    QString transcript_;
    float level_ = 0;
    double t_ = 0;
};

class VoiceAnswerCardView : public QWidget {
public:
    VoiceAnswerCardView(const VoiceAnswer& answer, QSizeF closed, QWidget* parent = nullptr);
    void setFlags(bool speaking, bool undone, bool confirming);
    void setHover(bool hover);
    void setOffline(bool offline);
    // Where each shown button sits, in the card's coordinates.
    std::vector<QRectF> chipRects() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double bodyTop() const;
    double buttonsTop() const;

    const VoiceAnswer& answer_;
    QSizeF closed_;
    bool speaking_ = false;
    bool undone_ = false;
    bool confirming_ = false;
    bool hover_ = false;
    bool offline_ = false;
};

} // namespace Quorvel
