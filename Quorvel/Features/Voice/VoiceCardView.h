#pragma once
// The assistant's drawings in the notch: the listening and thinking strip
// and the answer card, each painted from what it is handed (phase, texts,
// level, the answer and the voice center's flags). Beyond that they keep
// only their motion: the card's entrance, hover and text cross-fades, the
// strip's level and text eases. Every animated value runs on the one
// animation driver and only while it moves.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Features/Voice/VoiceAnswer.h"
#include "Quorvel/Features/Voice/VoiceLayout.h"
#include "Quorvel/Foundation/Clock.h"

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace Quorvel {

class ToolRegistry;

class VoiceTimeline;
class VoiceWidgetWatch;
class WidgetCard;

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

    // The motion as it stands now. A new level is eased in over 0.09 s, a
    // new transcript cross-fades in over 0.12 s (both ease-out), the word
    // "Listening"/"Thinking" cross-fades on the shared spring.
    double shownLevel() const { return level_.value(); }
    double transcriptFade() const;
    double wordFade() const;
    static constexpr double kLevelEase = 0.09;
    static constexpr double kTranscriptEase = 0.12;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void updateTicking();

    std::unique_ptr<VoiceTimeline> timeline_;
    QSizeF closed_;
    VoicePhase phase_ = VoicePhase::listening;
    VoicePhase previousPhase_ = VoicePhase::listening;
    QString transcript_;
    QString previousTranscript_;
    TimedValue level_{0};
    TimedValue transcriptFade_{1};
    SpringValue wordFade_{1, 0.002};
    double t_ = 0;
};

class VoiceAnswerCardView : public QWidget {
public:
    // `tools` gives a widget answer its tool's Home card; without it the
    // card shows the widget's title alone.
    VoiceAnswerCardView(const VoiceAnswer& answer, QSizeF closed, QWidget* parent = nullptr,
                        const ToolRegistry* tools = nullptr);
    ~VoiceAnswerCardView() override;
    bool isTicking() const;
    void setFlags(bool speaking, bool undone, bool confirming);
    void setHover(bool hover);
    // A fixed offline mark (pictures and tests); the notch view hands the
    // card a probe instead, asked each time the card is drawn.
    void setOffline(bool offline);
    std::function<bool()> offlineProbe;
    bool showsOfflineMark() const { return offlineProbe && offlineProbe(); }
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

    // The Home card of a widget answer (the tool's own card, fed by its
    // store while the answer is on screen), or null.
    WidgetCard* widgetCard() const { return widgetCard_; }
    QRectF widgetRect() const;

    // The motion as it stands now: the entrance fades the card in while
    // it slides 6 pt down (0.25 s ease-out after 0.1 s); the dismiss button
    // comes and goes with the hover on the press spring, fading and
    // growing from nothing; the main line cross-fades on the shared spring
    // when an undo changes it, and the detail line fades out with it.
    double entranceOpacity() const;
    double entranceOffset() const; // points, negative while above its place
    double dismissOpacity() const;
    double dismissScale() const;
    double lineFade() const;
    static constexpr double kEntranceDelay = 0.1;
    static constexpr double kEntranceDuration = 0.25;
    static constexpr double kEntranceRise = 6;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void updateTicking();
    void entranceMoved();
    void placeWidget();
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
    bool entered_ = false;
    TimedValue entrance_{0};
    SpringValue hoverValue_{0, 0.002};
    SpringValue lineFade_{1, 0.002};
    QString previousLine_;
    std::optional<QString> previousDetail_;
    WidgetCard* widgetCard_ = nullptr;
    std::unique_ptr<VoiceWidgetWatch> widgetWatch_;
};

} // namespace Quorvel

namespace Quorvel {
class VoiceCenter;

// What the assistant draws in the notch: nothing while idle, the strip while
// listening or thinking, the card of the answer on screen. A new answer gets
// a new card. It follows the center's published state.
class VoiceNotchView : public QWidget {
public:
    VoiceNotchView(VoiceCenter& voice, QSizeF closed, QWidget* parent = nullptr,
                   const ToolRegistry* tools = nullptr);
    ~VoiceNotchView() override;
    // Whether the card of the answer on screen marks a silenced voice now.
    bool offlineMark() const;
    VoiceStripView* strip() const { return strip_; }
    VoiceAnswerCardView* card() const { return card_; }

private:
    void rebuild();
    // The card is drawn again when the speaker's offline window ends, so
    // the mark goes without waiting for another change.
    void watchOfflineEnd();

    VoiceCenter& voice_;
    QSizeF closed_;
    const ToolRegistry* tools_ = nullptr;
    VoiceStripView* strip_ = nullptr;
    VoiceAnswerCardView* card_ = nullptr;
    QUuid cardAnswer_;
    WorkHandle offlineEnd_;
};
} // namespace Quorvel
