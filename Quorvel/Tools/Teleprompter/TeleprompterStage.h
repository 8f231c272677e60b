#pragma once
// The teleprompter's stage: the script scrolling upward past a reading line
// just under the camera, a progress bar and a small control bar. The
// script view draws each frame from the store's offset at that moment; it
// asks the animation driver for frames only while the run plays and the
// stage is on screen, so a paused stage never wakes the CPU.
#include "Quorvel/Design/Motion/AnimationDriver.h"

#include <QTextLayout>
#include <QWidget>
#include <memory>

namespace Quorvel {

class Component;
class StepChip;
class TeleprompterStore;

class TeleprompterScriptView : public QWidget {
public:
    TeleprompterScriptView(TeleprompterStore& store, QColor accent, QWidget* parent = nullptr);
    ~TeleprompterScriptView() override;

    // The laid-out height of the script at the current width and size.
    double measuredHeight() const { return measured_; }
    // The width the script is laid out at: max(w − 60, 0).
    double textWidth() const;
    bool ticking() const;
    int layouts() const { return layouts_; }
    // Where the reading-line markers sit, from the top.
    double markerY() const;
    // The progress fill's width now.
    double progressWidth() const;

    // Follows the store: lays the text out again when the script, size or
    // width changed, and ticks while playing and visible.
    void sync();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    class Ticker;
    void relayout();
    void updateTicking();

    TeleprompterStore& store_;
    QColor accent_;
    std::unique_ptr<QTextLayout> layout_;
    std::vector<double> lineTops_;
    QString laidScript_;
    double laidSize_ = -1;
    double laidWidth_ = -1;
    double measured_ = 0;
    int layouts_ = 0;
    QImage buffer_;
    std::unique_ptr<Ticker> ticker_;
};

class TeleprompterStage : public QWidget {
public:
    TeleprompterStage(TeleprompterStore& store, QColor accent, QWidget* parent = nullptr);

    TeleprompterScriptView* scriptView() const { return script_; }
    QWidget* controlBar() const { return bar_; }
    Component* playButton() const { return play_; }
    Component* restartButton() const { return restart_; }
    Component* editButton() const { return edit_; }
    StepChip* speedChip() const { return speed_; }
    StepChip* sizeChip() const { return size_; }
    bool barHovered() const { return hover_; }
    QWidget* bar() const { return bar_; }
    // The bar's opacity target: 0.55 while playing and not hovered, else 1.
    double barOpacityTarget() const;
    double barOpacity() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void layoutChildren();

    TeleprompterStore& store_;
    QColor accent_;
    TeleprompterScriptView* script_;
    QWidget* bar_;
    Component* play_;
    Component* restart_;
    Component* edit_;
    StepChip* speed_;
    StepChip* size_;
    QWidget* dimmer_;
    // Playing dims or lights the bar over a timed ease; the pointer
    // coming and going does it with the press spring. The one that moved
    // last is drawn.
    TimedValue barOpacity_{1};
    SpringValue barHover_{1};
    bool barSpringLast_ = false;
    void barMoved();

public:
    bool barSpringing() const { return barHover_.isAnimating(); }

private:
    bool hover_ = false;
    bool wasPlaying_ = false;
};

} // namespace Quorvel
