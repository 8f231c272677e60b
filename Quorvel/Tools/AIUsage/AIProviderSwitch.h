#pragma once
// The AI Usage tool's agent switch: one chip per offered agent on a faint
// capsule; the shown agent's chip sits on a highlight that glides to a
// newly chosen chip with the press spring.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "QuorvelKit/Agents/AILimits.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <vector>

namespace Quorvel {

class BrandLogo;

class AIProviderChip : public QAbstractButton {
public:
    AIProviderChip(QuorvelKit::AIProvider provider, QWidget* parent = nullptr);
    QuorvelKit::AIProvider provider() const { return provider_; }
    QString title() const; // "Claude" or "Codex"
    QSize sizeHint() const override;

    static constexpr double kPadX = 10;
    static constexpr double kPadY = 5;
    static constexpr double kLogo = 12;
    static constexpr double kGap = 5;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QuorvelKit::AIProvider provider_;
    BrandLogo* logo_;
};

class AIProviderSwitch : public QWidget {
public:
    // `onSelect` receives the agent of a tapped chip.
    AIProviderSwitch(std::vector<QuorvelKit::AIProvider> list, QuorvelKit::AIProvider selection,
                     std::function<void(QuorvelKit::AIProvider)> onSelect, QWidget* parent = nullptr);

    // A new list of agents or a new selection (from the store or settings).
    void setValues(std::vector<QuorvelKit::AIProvider> list, QuorvelKit::AIProvider selection);

    const std::vector<QuorvelKit::AIProvider>& list() const { return list_; }
    QuorvelKit::AIProvider selection() const { return selection_; }
    const std::vector<AIProviderChip*>& chips() const { return chips_; }
    // The highlight capsule as drawn now (it glides between chips).
    QRectF highlightRect() const;

    static constexpr double kPad = 2;
    static constexpr double kSpacing = 2;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuildChips();
    void checkSelectedChip();
    void layoutChips();
    void moveHighlight(bool animated);
    QRectF chipRect(QuorvelKit::AIProvider provider) const;

    std::vector<QuorvelKit::AIProvider> list_;
    QuorvelKit::AIProvider selection_;
    std::function<void(QuorvelKit::AIProvider)> onSelect_;
    std::vector<AIProviderChip*> chips_;
    SpringValue highlightX_;
    SpringValue highlightWidth_;
    bool placed_ = false;
};

} // namespace Quorvel
