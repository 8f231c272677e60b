#pragma once
// The top row of the open panel: the tool's symbol and title with the flash
// pill, the battery or clock readout, and the pin, settings and close
// buttons.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace Quorvel {

class IconButton;
class LiveStatus;
class NotchState;
class StatusReadout;

// The tool's glyph and title, and the flash pill while a flash shows. A new
// tool cross-fades in; the pill pops in and out.
class HeaderTitle : public QWidget {
    Q_OBJECT
public:
    HeaderTitle(QuorvelKit::ToolID tool, QWidget* parent = nullptr);
    void setTool(QuorvelKit::ToolID tool);
    void setFlash(std::optional<QString> flash);
    QuorvelKit::ToolID tool() const { return tool_; }
    std::optional<QString> flash() const { return flash_; }
    // How far the pill has popped in (0 gone, 1 shown).
    double pillAmount() const { return pill_.value(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double pillWidth() const;
    QuorvelKit::ToolID tool_;
    std::optional<QuorvelKit::ToolID> previous_;
    std::optional<QString> flash_;
    QString pillText_; // kept while the pill leaves
    SpringValue swap_{1};
    SpringValue pill_{0};
    NeonGlow glow_;
};

class PanelHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSpacing = 8;
    static constexpr double kPaddingX = 12;
    static constexpr double kButtonSize = 9;

    struct Actions {
        std::function<void()> openSettings; // the General page, after closing the notch
        std::function<void()> close;        // closes the notch (and unpins it)
    };

    PanelHeader(NotchState& state, LiveStatus& live, Actions actions, QWidget* parent = nullptr);

    // max(30, the closed notch's height).
    double rowHeight() const;
    HeaderTitle* title() const { return title_; }
    StatusReadout* readout() const { return readout_; }
    IconButton* pinButton() const { return pin_; }
    IconButton* settingsButton() const { return settings_; }
    IconButton* closeButton() const { return close_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent* event) override;

private:
    void rebuildPin();
    void place();

    NotchState& state_;
    LiveStatus& live_;
    Actions actions_;
    HeaderTitle* title_ = nullptr;
    StatusReadout* readout_ = nullptr;
    IconButton* pin_ = nullptr;
    IconButton* settings_ = nullptr;
    IconButton* close_ = nullptr;
};

} // namespace Quorvel
