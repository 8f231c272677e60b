#pragma once
// The notch's one window: frameless, above other windows on every
// workspace, never in a taskbar, never resized between open and closed (its
// frame has room for the open panel and margins; the views draw the closed
// notch or the panel at its top centre). The pointer goes through it to the
// applications below unless the controller says otherwise, and only its
// drawn pixels are part of it, so without a compositor the desktop stays
// visible around the notch.
#include "Quorvel/Platform/NotchPlatform.h"

#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace Quorvel {

class NotchController;
class ThemedRoot;

class NotchPanelWindow : public QWidget, public NotchSurface {
    Q_OBJECT
public:
    explicit NotchPanelWindow(NotchController& controller);
    ~NotchPanelWindow() override;

    ThemedRoot* root() const { return root_; }

    // Pointer pass-through: true lets every event through, false takes the
    // pointer over the drawn pixels.
    QWidget* widget() override { return this; }
    void setIgnoresMouse(bool ignores) override;
    bool ignoresMouse() const override { return ignoresMouse_; }
    // Added to the input shape whether or not the window lets the pointer
    // through (see NotchSurface).
    void setKeptInput(const std::optional<QuorvelKit::Rect>& area) override;
    // Takes the keyboard focus, remembering who had it; resignKey() hands it
    // back. The window can become key but is never a main window.
    void makeKey() override;
    void resignKey() override;
    bool isKey() const { return key_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyShapes();

    ThemedRoot* root_;
    QRegion visible_;
    bool composited_ = false; // a compositing manager ran when the window was made
    bool ignoresMouse_ = true;
    QRegion keptInput_;
    bool key_ = false;
    std::uint32_t previousActive_ = 0;
};

} // namespace Quorvel
