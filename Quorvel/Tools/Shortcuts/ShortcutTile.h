#pragma once
// One shortcut in the grid: its icon, name and status line, a sweep of
// light while it runs, a check or cross mark with a coloured border for
// 1.8 s after it ends, and a pin button while hovered or pinned. A click
// runs the shortcut unless it is running. Observes no store: the tool hands
// it the state of its name.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Widgets/Component.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace Quorvel {

class Spinner;

// The light that sweeps over a running tile, left to right, over and over;
// it stands still at 0.2 of the width when motion is reduced.
class RunSweep : public QWidget {
public:
    explicit RunSweep(QWidget* parent = nullptr);
    ~RunSweep() override;
    void setColor(const QColor& color);
    void setRunning(bool running);
    bool isRunning() const { return running_; }
    // Horizontal position as a fraction of the width: -0.6 … 1.05.
    double phase() const { return phase_; }
    static constexpr double kPeriod = 1.15;
    // How much of the light shows: it fades in as a run starts and out
    // as it ends (0 … 1).
    double presence() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    class Loop;
    friend class Loop;
    QColor color_;
    bool running_ = false;
    double phase_ = -0.6;
    std::unique_ptr<Loop> loop_;
    SpringValue presence_{0, 0.002};
};

class ShortcutTile : public Component {
public:
    ShortcutTile(QString name, QColor color, std::function<void()> onRun, std::function<void()> onPin,
                 QWidget* parent = nullptr);
    ~ShortcutTile() override;

    void setState(bool pinned, bool running, std::optional<bool> outcome);

    const QString& name() const { return name_; }
    bool isPinned() const { return pinned_; }
    bool isRunning() const { return running_; }
    std::optional<bool> outcome() const { return outcome_; }
    QColor color() const { return color_; }
    QString statusText() const;
    QColor statusColor() const;
    QColor borderColor() const;
    // The icon's symbol name, or its letter when the name has none.
    std::optional<std::string> symbolName() const { return symbol_; }
    QString letter() const { return letter_; }
    // What stands at the right: "mark", "spinner", "pin" or "".
    QString accessory() const;
    RunSweep* sweep() const { return sweep_; }
    Component* pinButton() const { return pin_; }
    Spinner* spinner() const { return spinner_; }

    // The motions as drawn now, for tests: the status line's cross-fade to
    // its new text (0 just changed … 1 done), the mark's presence (0 … 1,
    // it also grows from 0.3 of its size) and its scale with the bounce,
    // the spinner's and the pin's presence, and the tint's.
    double statusChange() const;
    double markPresence() const;
    double markScale() const;
    double spinnerPresence() const;
    double pinPresence() const;
    double tintAmount() const;

    // The tile colour of a name: white under minimal, else a hue of the
    // name at full brightness.
    static QColor colorFor(const QString& name);

    static constexpr int kHeight = 58;
    static constexpr double kCornerRadius = 14;
    QSize sizeHint() const override { return QSize(170, kHeight); }

protected:
    void paint(QPainter& painter) override;
    double hoverScale() const override { return running_ ? 1.0 : 1.02; }
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    class Face;
    class Border;
    class Surface;
    class PinButton;
    // Moves everything towards the state: with the run spring after a
    // change of the run, the pins or the outcome, with the press spring
    // after the pointer came or went.
    void refresh(QuorvelKit::Spring spring);
    void accessoriesMoved();

    QString name_;
    QColor color_;
    std::optional<std::string> symbol_;
    QString letter_;
    bool pinned_ = false;
    bool running_ = false;
    std::optional<bool> outcome_;
    std::function<void()> onRun_;
    // The status line as last drawn and the one it fades from.
    QString status_, statusBefore_;
    QColor statusColor_, statusColorBefore_;
    SpringValue statusChange_{1, 0.002};
    // The outcome the mark shows, kept while it fades out.
    std::optional<bool> markOutcome_;
    SpringValue markShown_{0, 0.002};
    TimedValue markBounce_{1};
    SpringValue spinnerShown_{0, 0.002};
    SpringValue pinShown_{0, 0.002};
    SpringValue tint_{0, 0.002};
    Surface* background_;
    Face* face_;
    RunSweep* sweep_;
    Border* border_;
    Spinner* spinner_;
    Component* pin_;
};

} // namespace Quorvel
