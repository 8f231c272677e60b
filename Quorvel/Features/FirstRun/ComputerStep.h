#pragma once
// The step that says how the notch opens: whether this computer has a
// camera notch (here the floating notch is drawn), hover or click, and the
// global shortcut. The only thing it writes is the settings' open mode.
#include "Quorvel/Features/FirstRun/OnboardingArt.h"
#include "Quorvel/Features/FirstRun/OnboardingFlow.h"
#include "QuorvelKit/Catalogue/SettingsChoices.h"

#include <QWidget>

class QLabel;

namespace Quorvel {

// A laptop (with a camera notch) or a desktop display with a small desktop
// and the miniature notch; a pointer glides to the notch, which opens the
// way the open mode does it: by resting there, or by a click with a ripple.
// Plays each time it is shown and each time the mode changes.
class ComputerArt : public QWidget {
public:
    static constexpr double kPauseBeforeGlide = 0.35;
    static constexpr double kGlide = 0.7;
    static constexpr double kClickAfterGlideStart = 0.76;
    static constexpr double kHoverAfterGlideStart = 0.82;
    static constexpr double kClickToOpen = 0.16;

    ComputerArt(bool notch, QuorvelKit::OpenMode mode, double artScale, QWidget* parent = nullptr);
    void setMode(QuorvelKit::OpenMode mode);
    QuorvelKit::OpenMode mode() const { return mode_; }
    QSize sizeHint() const override { return {300, 214}; }

    // Where things stand, for tests: 0 home … 1 on the notch; 0 closed … 1
    // open; 0 small ring … 1 grown and faded.
    double pointer() const { return pointer_.value(); }
    double openAmount() const { return open_.value(); }
    double ripple() const { return ripple_.value(); }
    QRectF screenRect() const;
    QRectF notchRect() const;   // the miniature notch body, as drawn
    QRectF pointerRect() const; // the arrow glyph's box
    QRectF rippleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void play();
    bool notch_;
    QuorvelKit::OpenMode mode_;
    double artScale_;
    TimedValue pointer_{0};
    SpringValue open_{0};
    TimedValue ripple_{0};
    ArtSequence sequence_;
};

class OpenModeCard;

class YourComputerStep : public OnboardingStepView {
public:
    YourComputerStep(AppSettings& settings, bool notch, QWidget* parent = nullptr);
    OpenModeCard* card(QuorvelKit::OpenMode mode) const;
    ComputerArt* art() const { return art_; }
    QLabel* badge() const { return badgeText_; }
    StepHeader* header() const { return header_; }

private:
    void sync();
    AppSettings& settings_;
    StepHeader* header_;
    ComputerArt* art_;
    QLabel* badgeText_;
    OpenModeCard* hover_;
    OpenModeCard* click_;
};

class OpenModeCard : public OBButtonBase {
public:
    OpenModeCard(QuorvelKit::OpenMode mode, QWidget* parent = nullptr);
    QuorvelKit::OpenMode mode() const { return mode_; }
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QSize sizeHint() const override { return {330, 72}; }
    static QString title(QuorvelKit::OpenMode mode);
    static QString detail(QuorvelKit::OpenMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QuorvelKit::OpenMode mode_;
    bool selected_ = false;
    SpringValue selection_{0};
};

} // namespace Quorvel
