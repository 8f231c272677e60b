#pragma once
// The onboarding steps of this library: the look, the dock's tools and the
// closing recap. Each reads the settings store live and writes a choice
// into it at once; none keeps a copy.
#include "Quorvel/Features/FirstRun/OnboardingFlow.h"
#include "Quorvel/Features/FirstRun/OnboardingKit.h"

#include <QPointer>

#include <map>
#include <vector>

class QLabel;

namespace Quorvel {

// The notch opening into a miniature panel of one look, over a strip of
// desktop: the Look step's preview.
class LookPreview : public QWidget {
public:
    explicit LookPreview(QuorvelKit::ThemeStyle style, QWidget* parent = nullptr);
    void setStyle(QuorvelKit::ThemeStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();
    void paintArt(QPainter& painter, QuorvelKit::ThemeStyle style, double opacity, double scale);
    QuorvelKit::ThemeStyle style_;
    QuorvelKit::ThemeStyle previous_;
    TimedValue change_{1};
};

class LookCard : public OBButtonBase {
public:
    LookCard(QuorvelKit::ThemeStyle style, QWidget* parent = nullptr);
    QuorvelKit::ThemeStyle style() const { return style_; }
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;
    // The selection ring's rectangle, in this card's coordinates, while it
    // glides from the card that was selected before.
    void setRingFrom(std::optional<QRectF> from);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QuorvelKit::ThemeStyle style_;
    bool selected_ = false;
};

class LookStep : public OnboardingStepView {
public:
    LookStep(AppSettings& settings, QWidget* parent = nullptr);
    LookCard* card(QuorvelKit::ThemeStyle style) const;
    LookPreview* preview() const { return preview_; }
    // Where the selection ring stands now (in this view's coordinates).
    QRectF ringRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    AppSettings& settings_;
    LookPreview* preview_;
    std::vector<LookCard*> cards_;
    QRectF ringFrom_;
    SpringValue ringMove_{1};
};

class ToolTile : public OBButtonBase {
public:
    ToolTile(QuorvelKit::ToolID tool, QWidget* parent = nullptr);
    QuorvelKit::ToolID tool() const { return tool_; }
    void setOn(bool on);
    bool on() const { return on_; }
    bool locked() const { return tool_ == QuorvelKit::ToolID::home; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QuorvelKit::ToolID tool_;
    bool on_ = true;
};

// A preset button of the Tools step.
class PresetChip : public OBButtonBase {
public:
    PresetChip(const QString& title, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_ = false;
};

class ToolsStep : public OnboardingStepView {
public:
    ToolsStep(AppSettings& settings, QWidget* parent = nullptr);
    QLabel* countLabel() const { return count_; }
    PresetChip* allOn() const { return allOn_; }
    PresetChip* essentials() const { return essentials_; }
    const std::vector<ToolTile*>& tiles() const { return tiles_; }
    ToolTile* tile(QuorvelKit::ToolID tool) const;

private:
    void sync();
    void layoutGrid();
    AppSettings& settings_;
    QLabel* count_;
    PresetChip* allOn_;
    PresetChip* essentials_;
    QWidget* grid_;
    std::vector<ToolTile*> tiles_;
};

class RecapTile : public QWidget {
public:
    RecapTile(const QString& label, QWidget* parent = nullptr);
    void set(Symbol symbol, QColor tint, const QString& value);
    const QString& value() const { return value_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    std::optional<Symbol> symbol_;
    QColor tint_;
    QString value_;
};

class DoneStep : public OnboardingStepView {
public:
    DoneStep(AppSettings& settings, AgentAlertsLink* alerts, std::function<void()> finish,
             QWidget* parent = nullptr);
    bool pressDefault() override;
    RecapTile* recap(int index) const { return recaps_.at(std::size_t(index)); }
    AccentButton* openButton() const { return open_; }
    QLabel* hint() const { return hintText_; }
    DrawnCheck* check() const { return check_; }

private:
    void sync();
    AppSettings& settings_;
    QPointer<AgentAlertsLink> alerts_;
    std::function<void()> finish_;
    DrawnCheck* check_;
    std::vector<RecapTile*> recaps_;
    AccentButton* open_;
    QLabel* hintSymbol_;
    QLabel* hintText_;
};

// Registers the Look, Tools and Done steps with the flow.
void installFirstRunSteps();

} // namespace Quorvel
