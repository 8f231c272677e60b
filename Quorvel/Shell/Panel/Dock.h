#pragma once
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"
#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <optional>
#include <vector>

namespace Quorvel {

// One round button of the dock: the tool's glyph, lifted and grown while
// the pointer is over it (unless it is the selected one).
class DockIcon : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kSide = 26;
    static constexpr double kGlyphSize = 11.5;
    static constexpr double kHoverScale = 1.18;
    static constexpr double kHoverLift = 2;

    explicit DockIcon(QuorvelKit::ToolID tool, QWidget* parent = nullptr);
    QuorvelKit::ToolID tool() const { return tool_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    bool hovered() const { return hover_.target() > 0.5; }
    // How far the hover has come (0 at rest, 1 fully lifted).
    double hoverProgress() const { return hover_.value(); }
    // The glyph's colour for the current state and look.
    QColor iconColor() const;
    QSize sizeHint() const override;
    // How often the glyph was laid down afresh (tests).
    int glyphDraws() const { return glyphDraws_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    QuorvelKit::ToolID tool_;
    bool selected_ = false;
    SpringValue hover_{0};
    // The glyph at rest as last drawn, in its colour; copied while the
    // panel around it repaints (the glow's glide, the circle's glide).
    QImage rest_;
    QColor restColor_;
    int glyphDraws_ = 0;
};

// The plus button after the separator: opens the Tools page of the settings.
class DockPlusButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit DockPlusButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    SpringValue press_{1};
};

// The bottom row of the open panel: a button per docked tool in the user's
// order, a thin separator and the plus button, on a faint capsule. The
// selected tool's button sits on a filled circle that glides to the next
// one when the user picks another tool.
class Dock : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSpacing = 2;
    static constexpr double kSeparatorSlot = 9; // 1 point of line, 4 each side
    static constexpr double kPaddingX = 6;
    static constexpr double kPaddingY = 4;
    // Room around the capsule so the neon glow of the circle is not cut.
    static constexpr double kGlowMargin = 10;
    static constexpr QuorvelKit::Spring kSelectionSpring{0.32, 0.78, 0};

    explicit Dock(QWidget* parent = nullptr);

    // The docked tools, in order (the settings' visible tools).
    void setTools(const std::vector<QuorvelKit::ToolID>& tools);
    const std::vector<QuorvelKit::ToolID>& tools() const { return tools_; }
    // The tool the panel shows. `animated` glides the circle from the old
    // button; otherwise it jumps. A tool without a button shows no circle.
    void setSelected(QuorvelKit::ToolID tool, bool animated);
    QuorvelKit::ToolID selected() const { return selected_; }

    // The capsule's size for a number of docked tools.
    static QSizeF capsuleSize(int toolCount);
    QRectF capsuleRect() const;
    DockIcon* iconFor(QuorvelKit::ToolID tool) const;
    DockPlusButton* plusButton() const { return plus_; }
    // The keyboard's way into the dock: the one button Tab stops at (the
    // selected tool's, else the first), from which the arrow keys walk the
    // row, Home and End jump to its ends and Space or Return presses.
    QAbstractButton* tabStop() const;
    // The button that has the keyboard, when one has (tests and drawing).
    QAbstractButton* focusedButton() const;
    // The dock's one stop in the window's keyboard chain: the button that is
    // the window's focus widget, else the tab stop.
    QAbstractButton* keyboardButton() const;
    // Moves the keyboard `step` buttons along from `from`, stopping at the
    // ends; `jump` goes to the first (negative) or last (positive) button.
    void moveKeyboard(QAbstractButton* from, int step, bool jump = false);
    // A button took or lost the keyboard: the ring around it is redrawn.
    void keyboardMoved();
    // Centre of the selection circle, while it shows (widget coordinates).
    std::optional<QPointF> selectionCentre() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // How often the capsule, its border and separator were drawn (tests):
    // the frames of a glow's glide or the circle's glide copy them.
    int capsuleDraws() const { return capsuleDraws_; }

Q_SIGNALS:
    // A dock button was clicked (also the selected one).
    void toolClicked(QuorvelKit::ToolID tool);
    void plusClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void placeChildren();
    std::vector<QAbstractButton*> buttons() const;
    void updateTabStop();
    QRectF ringRect(const QAbstractButton* button) const;
    QRect drawnRing_;
    std::optional<double> buttonCentreX(QuorvelKit::ToolID tool) const;
    // What the circle and its glow cover now (widget coordinates).
    QRect discArea() const;
    // The circle moved: repaints where it was and where it is, not the row.
    void circleMoved();

    std::vector<QuorvelKit::ToolID> tools_;
    std::vector<DockIcon*> icons_;
    DockPlusButton* plus_ = nullptr;
    QuorvelKit::ToolID selected_ = QuorvelKit::ToolID::home;
    // The circle's centre x relative to the capsule's left edge, and the
    // tool it comes from while it glides.
    SpringValue circleX_{0, 0.05};
    // The radius of the circle's neon glow.
    static constexpr double kDiscGlow = 7;
    std::optional<QuorvelKit::ToolID> circleFrom_;
    double circleFromX_ = 0;
    QRect drawnDisc_;
    // The capsule as last drawn, and what it was drawn for.
    QImage capsule_;
    QRectF capsuleFor_;
    QRgb capsuleColours_[2] = {0, 0};
    int capsuleDraws_ = 0;
    NeonGlow glow_;
};

} // namespace Quorvel
